// The report component's life: construction, the preview, the two messages
// from its printer and the callbacks it hands that printer.
#include "platform/app/application.h"
#include "platform/report/PRRpt.h"

namespace pelagon {

TCustomPRReport::TCustomPRReport(TComponent* owner) : TWinControl(owner) {
    SetMessageHandler(PRM_PRINT_REQUEST, [this](TMessage&) { PrintReport(); });
    SetMessageHandler(PRM_PREVIEW_CLOSED, [this](TMessage&) { PreviewClosed(); });
    PrinterSettings = CreatePrinterSettings();
    // A printer made only to learn the paper the driver gives (A4 without
    // printers); the form description's paper then replaces it.
    std::unique_ptr<TPRPrinter> probe = TPRPrinter::CreatePRPrinter();
    Page.PaperSize = probe->ReadPaperSize();
}

TCustomPRReport::~TCustomPRReport() {
    printer_.reset();
}

std::unique_ptr<TPRReportPrinterSettings> TCustomPRReport::CreatePrinterSettings() {
    return std::make_unique<TPRReportPrinterSettings>();
}

std::unique_ptr<TPRPrinter> TCustomPRReport::NewPrinter(TPRPrinter* previous) {
    std::unique_ptr<TPRPrinter> printer = TPRPrinter::CreatePRPrinter();
    if (previous != nullptr) {
        printer->PreviewClient = previous->PreviewClient;
    }
    printer->AfterPreviewHandler = [this](TObject*) {
        if (AfterPreview) {
            AfterPreview(this);
        }
    };
    printer->AfterPrintHandler = [this](TObject*) {
        if (AfterPrint) {
            AfterPrint(this);
        }
    };
    return printer;
}

void TCustomPRReport::PreviewReport() {
    Application().ProcessMessages();
    printer_ = NewPrinter(printer_.get());
    if (printer_->PreviewShown()) {
        return;
    }
    OpenPreviewOn(*printer_);
    if (Generate(*printer_)) {
        printer_.reset();
        return;
    }
    FollowPreview();
}

void TCustomPRReport::OpenPreviewOn(TPRPrinter& printer) {
    printer.WriteOutputTarget(otPageList);
    printer.MasterReport = this;
    printer.PrintSetupHandler = [this](TObject* sender) { PrintSetup(sender); };
    printer.ExportHandler = [this](TPRExportFilterBase* filter) { Export(filter); };
    printer.DocumentTitle = ReportTitle;
    if (OnPreview) {
        printer.PreviewRequestHandler = OnPreview;
    }
    printer.StartPreview();
}

// Everything the user does in the preview window runs from here.
void TCustomPRReport::FollowPreview() {
    while (printer_ != nullptr && printer_->PreviewShown() && !Application().Terminated()) {
        Application().HandleMessage();
    }
}

// Acts on the current printer; the message's printer parameter is not needed.
void TCustomPRReport::PreviewClosed() {
    if (generating_) {
        cancelled_ = true;
        if (printer_ != nullptr) {
            printer_->RequestCancel();
        }
        return;
    }
    if (printer_ == nullptr) {
        return;
    }
    // The printer goes also when the after-preview event raises.
    struct Release {
        std::unique_ptr<TPRPrinter>& printer;
        ~Release() { printer.reset(); }
    } release{printer_};
    if (printer_->PreviewShown()) {
        printer_->SetPreviewShown(false);
    }
}

// Print setup is not offered: the preview window never shows its button.
void TCustomPRReport::PrintSetup(TObject* /*sender*/) {}

// No export filter is ever listed, so this is never reached; a filter that
// somehow arrived must not look as if it had exported anything.
void TCustomPRReport::Export(TPRExportFilterBase* /*filter*/) {
    throw Exception("Export is not available");
}

}  // namespace pelagon
