/*
 * Builds the progress window and carries traffic both ways between it and the printer.
 * PRM_PROGRESS messages lead to a read of the printer's percentage and new panel text, and the
 * cancel button passes a request to the printer.
 */
#include "platform/report/progress_form.h"

#include "platform/forms/speed_button.h"
#include "platform/forms/status_bar.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

TPRProgressForm::TPRProgressForm(TComponent* owner, TPRPrinter* printer)
    : TForm(owner), Printer(printer) {
    SetName("PRProgressForm");
    SetCaption("Imprimindo");
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 260, 90);
    ProgressBar = new TStatusBar(this);
    ProgressBar->SetParent(this);
    ProgressBar->SetAlign(alBottom);
    ProgressBar->AddPanel();
    CancelButton = new TSpeedButton(this);
    CancelButton->SetParent(this);
    CancelButton->SetBounds(90, 16, 80, 24);
    CancelButton->SetCaption("Cancelar");
    CancelButton->OnClick = [this](TObject* sender) { CancelButtonClick(sender); };
    SetMessageHandler(PRM_PROGRESS, [this](TMessage& message) { ProgressMessage(message); });
    // Needs the panel added above, since the text goes into panel 0.
    ShowProgress(0);
    DoCreate();
}

void TPRProgressForm::CancelButtonClick(TObject* /*sender*/) {
    if (Printer != nullptr) {
        Printer->RequestCancel();
    }
}

// The message only says that the progress moved; the value is the printer's.
void TPRProgressForm::ProgressMessage(TMessage& /*message*/) {
    // The message's own parameters are ignored. At 42 the old text stays; at 45 the panel changes
    // to "45%".
    if (Printer != nullptr && Printer->ProgressPercent % 5 == 0) {
        ShowProgress(Printer->ProgressPercent);
    }
}

// Keeps the text in progressText_ too, so ProgressText() returns what the panel was given.
void TPRProgressForm::ShowProgress(int32_t percent) {
    progressText_ = std::to_string(percent) + "%";
    ProgressBar->Panels(0).SetText(progressText_);
}

}  // namespace pelagon
