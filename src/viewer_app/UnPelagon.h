#pragma once
// The main form. It offers nothing of its own: its show event opens the
// report's preview, and the end of the preview ends the program.
#include "platform/forms/form.h"
#include "platform/report/PRRpt.h"

namespace pelagon {

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    TPRReport* PRReport1 = nullptr;  // owned as a component

    void FormShow(TObject* sender);
    void PRReport1AfterPreview(TObject* sender);
};

extern TForm1* Form1;

}  // namespace pelagon
