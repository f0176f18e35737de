// The preview window's zoom, page, key, print and notification handlers.
#include "platform/app/application.h"
#include "platform/forms/status_bar.h"
#include "platform/forms/tool_bar.h"
#include "report_preview/pr_preview.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

bool TPRStandardPreview::HandlePendingMessages() {
    // A close handled in there frees the window: nothing of it may be touched then.
    const std::shared_ptr<bool> alive = alive_;
    Application().ProcessMessages();
    return *alive;
}

void TPRStandardPreview::ZoomToFitClick(TObject* /*sender*/) {
    if (HandlePendingMessages()) {
        PRPreview->FitWholePage();
    }
}

void TPRStandardPreview::ZoomTo100Click(TObject* /*sender*/) {
    if (HandlePendingMessages()) {
        PRPreview->ChangeZoom(100);
    }
}

void TPRStandardPreview::ZoomToWidthClick(TObject* /*sender*/) {
    if (HandlePendingMessages()) {
        PRPreview->FitPageWidth();
    }
}

void TPRStandardPreview::FirstPageClick(TObject* /*sender*/) {
    PRPreview->ShowPage(1);
    UpdateStatusText();
}

void TPRStandardPreview::PrevPageClick(TObject* /*sender*/) {
    PRPreview->ShowPage(PRPreview->PageNumber() - 1);
    UpdateStatusText();
}

void TPRStandardPreview::NextPageClick(TObject* /*sender*/) {
    PRPreview->ShowPage(PRPreview->PageNumber() + 1);
    UpdateStatusText();
}

void TPRStandardPreview::LastPageClick(TObject* /*sender*/) {
    // After the close the printer may be gone: a key still queued leaves it alone.
    if (closingNotified_) {
        return;
    }
    PRPreview->ShowPage(ReportPrinter->PageTotal);
    UpdateStatusText();
}

void TPRStandardPreview::PrintClick(TObject* /*sender*/) {
    // The run handles messages between pages; a second run must not start inside it.
    if (printing_ || closingNotified_) {
        return;
    }
    {
        struct EndOfRun {
            bool& flag;
            ~EndOfRun() { flag = false; }
        } endOfRun{printing_};
        printing_ = true;
        ReportPrinter->PrintPages();
    }
    if (closeAfterPrint_) {
        closeAfterPrint_ = false;
        Close();
    }
}

void TPRStandardPreview::PrintSetupClick(TObject* sender) {
    if (closingNotified_) {
        return;
    }
    ReportPrinter->RunPrintSetup(sender);
}

void TPRStandardPreview::RunCommand(TPreviewCommand command) {
    switch (command) {
        case TPreviewCommand::Exit:
            ExitClick(this);
            break;
        case TPreviewCommand::FirstPage:
            FirstPageClick(this);
            break;
        case TPreviewCommand::PreviousPage:
            PrevPageClick(this);
            break;
        case TPreviewCommand::NextPage:
            NextPageClick(this);
            break;
        case TPreviewCommand::LastPage:
            LastPageClick(this);
            break;
        case TPreviewCommand::None:
            break;
    }
}

void TPRStandardPreview::FormKeyDown(TObject* /*sender*/, uint16_t& key, TShiftState shift) {
    // The key is left as it is: the focused control receives it as well.
    RunCommand(PreviewCommandForKey(key, shift == TShiftState{ssCtrl}));
}

void TPRStandardPreview::PRPreviewPageAvailable(TObject* /*sender*/, int32_t /*pageNum*/) {
    if (closingNotified_) {
        return;
    }
    UpdateStatusText();
    if (ReportPrinter->PrinterState == psComplete) {
        PrintSetup->SetEnabled(true);
        Print->SetEnabled(true);
    }
}

void TPRStandardPreview::PRPreviewProgressUpdate(TObject* /*sender*/, int32_t progress) {
    if (closingNotified_) {
        return;
    }
    if (const auto text = progressText_.Update(progress)) {
        StatusBar->Panels(0).SetText(*text);
    }
}

}  // namespace pelagon
