#pragma once
// The program block: the start of the units, the application with its main
// form and message loop, and the end of the units.

namespace pelagon {

// Returns the process's exit status.
int Pelagon(int argc, char** argv);

}  // namespace pelagon
