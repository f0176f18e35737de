// One generation of the report into a printer, in the order the printer
// relies on. The report has no bands, so no page is begun.
#include <cmath>

#include "platform/report/PRRpt.h"

namespace pelagon {

namespace {

int32_t RoundLength(long double tenths) {
    return static_cast<int32_t>(std::nearbyint(tenths));
}

}  // namespace

void TCustomPRReport::WriteSettingsTo(TPRPrinter& printer) {
    printer.WritePrinterNumber(PrinterSettings->PrinterNumber);
    printer.WritePaperSize(Page.PaperSize);
    if (printer.ReadPaperSize() == Custom) {
        printer.WriteSheetWidth(RoundLength(Page.Width));
        printer.WriteSheetLength(RoundLength(Page.Length));
    }
    printer.WriteOrientation(Page.Orientation);
    printer.WriteCopies(PrinterSettings->Copies);
    printer.WriteOutputBin(PrinterSettings->OutputBin);
    printer.PrintFirstPage = PrinterSettings->FirstPage;
    printer.PrintLastPage = PrinterSettings->LastPage;
    printer.DocumentTitle = ReportTitle;
    printer.SetCompressPages(Options.Compression);
}

bool TCustomPRReport::Generate(TPRPrinter& printer) {
    // A print run may start from inside the preview's generation (its end
    // pumps messages), so the flags of the outer run are kept and restored.
    struct Flags {
        TCustomPRReport& report;
        bool generating;
        bool cancelled;
        ~Flags() {
            report.generating_ = generating;
            report.cancelled_ = cancelled;
        }
    } outer{*this, generating_, cancelled_};
    generating_ = true;
    cancelled_ = false;
    // Choosing the printer already lets messages through: a preview closed
    // then must cancel, not free the printer under the settings' writes.
    WriteSettingsTo(printer);
    printer.StartDocument();
    // Closing the preview during FinishDocument's message pump still counts
    // as a cancel of this generation: the flag stays set for the caller.
    if (cancelled_) {
        printer.AbortDocument();
    } else {
        printer.FinishDocument();
    }
    return cancelled_;
}

}  // namespace pelagon
