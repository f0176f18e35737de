#include "viewer_app/UnPelagon.h"

#include "platform/app/application.h"
#include "viewer_app/form1_resource.h"

namespace pelagon {

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    PRReport1 = new TPRReport(this);
    LoadForm1Resource(*this);
    DoCreate();
}

// Returns when the preview is over.
void TForm1::FormShow(TObject* /*sender*/) {
    PRReport1->PreviewReport();
}

void TForm1::PRReport1AfterPreview(TObject* /*sender*/) {
    Application().Terminate();
}

}  // namespace pelagon
