// The preview window's zoom, page, key, print and notification handlers.
#include "platform/app/application.h"
#include "platform/controls/status_bar.h"
#include "platform/controls/tool_bar.h"
#include "report_preview/pr_preview.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

void TPRStandardPreview::ZoomToFitClick(TObject* /*sender*/) {
    Application().ProcessMessages();
    PRPreview->FitWholePage();
}

void TPRStandardPreview::ZoomTo100Click(TObject* /*sender*/) {
    Application().ProcessMessages();
    PRPreview->ChangeZoom(100);
}

void TPRStandardPreview::ZoomToWidthClick(TObject* /*sender*/) {
    Application().ProcessMessages();
    PRPreview->FitPageWidth();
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
    PRPreview->ShowPage(ReportPrinter->PageTotal);
    UpdateStatusText();
}

void TPRStandardPreview::PrintClick(TObject* /*sender*/) {
    // The run handles messages between pages; a second run must not start inside it.
    if (printing_) {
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
        StatusBar->Panel(0).Text = *text;
        StatusBar->Invalidate();
    }
}

}  // namespace pelagon
