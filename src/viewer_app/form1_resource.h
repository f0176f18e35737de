#pragma once
// The form description of the main form and its report, applied in code.

namespace pelagon {

class TForm1;

void LoadForm1Resource(TForm1& form);

}  // namespace pelagon
