#pragma once
// TPRProgressForm: the small window shown while a report is produced on the
// system printer. It is the print printer's preview client: it shows the
// printer's progress when that is a multiple of 5 and lets the user ask the
// printer to stop.
#include <cstdint>
#include <string>

#include "platform/forms/form.h"

namespace pelagon {

class TPRPrinter;
class TSpeedButton;
class TStatusBar;

class TPRProgressForm : public TForm {
public:
    TPRProgressForm(TComponent* owner, TPRPrinter* printer);

    // The progress text shown, "0%" at the start.
    const std::string& ProgressText() const { return progressText_; }
    void CancelButtonClick(TObject* sender);

    TStatusBar* ProgressBar = nullptr;  // its one panel shows the progress
    TSpeedButton* CancelButton = nullptr;
    // Not owned; the report frees the printer together with this window.
    TPRPrinter* Printer = nullptr;

private:
    void ProgressMessage(TMessage& message);
    void ShowProgress(int32_t percent);

    std::string progressText_;
};

}  // namespace pelagon
