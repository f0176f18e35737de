// A finished set of pages: fetch one, load a PRP file and guess its paper,
// save, export, print the stored pages, and the print setup.
#include <cmath>

#include "page_store/page_list.h"
#include "page_store/pr_stream.h"
#include "platform/system/pending_messages.h"
#include "platform/controls/win_control.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/metafile/metafile.h"
#include "report_printer/pr_printer.h"
#include "report_printer/printer_settings.h"

namespace pelagon {

// Pages count from 1, and a number outside the document gives null. During a recording PageTotal
// already includes the open page, so passing this test does not mean that page is stored yet.
std::unique_ptr<TMetafile> TPRPrinter::FetchPage(int32_t n) {
    if ((PrinterState != psRecording && PrinterState != psComplete) || n < 1 || n > PageTotal) {
        return nullptr;
    }
    return Pages->ReadPage(n);
}

void TPRPrinter::LoadPreparedReport(const std::string& fileName) {
    if (PrinterState != psIdle) {
        DiscardPages();
    }
    Pages->OpenFile(fileName);
    PageTotal = Pages->StoredPages;
    // The factors must be set before GuessPaperFromFirstPage, which divides the picture's pixels
    // by HorzFactor.
    HorzFactor = static_cast<long double>(Screen().PixelsPerInch) / 254.0L;
    VertFactor = HorzFactor;
    if (PageTotal > 0) {
        GuessPaperFromFirstPage();
    }
    // This is the same stream that Pages holds; DiscardPages deletes it through this pointer.
    PageData = Pages->PageData;
    PrinterState = psComplete;
    // With both handlers cleared, RunPrintSetup and ExportThroughFilter do nothing for a loaded
    // report.
    PrintSetupHandler = nullptr;
    ExportHandler = nullptr;
    LoadedFromFile = true;
}

void TPRPrinter::GuessPaperFromFirstPage() {
    // Sizes are compared in whole steps of 4 mm (40 tenths of a millimetre).
    int64_t w = 0;
    int64_t h = 0;
    {
        std::unique_ptr<TMetafile> first = Pages->ReadPage(1);
        if (first == nullptr) {
            return;
        }
        // At 96 pixels per inch an A4 picture of 794 by 1123 pixels gives about 2101 by 2971
        // tenths, hence 52 and 74 steps, and 210 / 4 and 297 / 4 truncate to the same. Both
        // extents can use HorzFactor because LoadPreparedReport sets the two factors equal.
        w = static_cast<int64_t>(std::trunc(first->Width() / HorzFactor / 40.0L));
        h = static_cast<int64_t>(std::trunc(first->Height() / HorzFactor / 40.0L));
    }
    // A4 and A4Small have equal rows, so an A4 picture ends as A4Small. Without any match the
    // paper settings stay as they were.
    for (int i = Letter; i <= ESheet; ++i) {
        const PaperRow& row = PaperDimensions[i - 1];
        const auto W = static_cast<int64_t>(std::trunc(row.Width / 4.0L));
        const auto L = static_cast<int64_t>(std::trunc(row.Length / 4.0L));
        // No early exit: the last match wins, landscape over portrait within a row.
        if (W == w && L == h) {
            WritePaperSize(static_cast<TPRPaperSize>(i));
            WriteOrientation(poPortrait);
        }
        if (W == h && L == w) {
            WritePaperSize(static_cast<TPRPaperSize>(i));
            WriteOrientation(poLandscape);
        }
    }
}

void TPRPrinter::SavePreparedReport(const std::string& fileName) {
    // Saving in any other state does nothing and reports no error.
    if (PrinterState == psComplete) {
        Pages->CopyToFile(fileName);
    }
}

void TPRPrinter::ExportThroughFilter(TPRExportFilterBase* filter) {
    if (ExportHandler) {
        ExportHandler(filter);
    }
}

void TPRPrinter::RunPrintSetup(TObject* sender) {
    if (PrintSetupHandler) {
        PrintSetupHandler(sender);
    }
}

void TPRPrinter::PrintPages() {
    // A report recorded by a live master is not printed from here: the request is posted to the
    // master and the call returns at once. Stored pages are printed for a loaded file or when
    // there is no master.
    if (MasterReport != nullptr && !LoadedFromFile) {
        PostMessageA(MasterReport->Handle(), PRM_PRINT_REQUEST, 0, 0);
        return;
    }
    if (PrinterState != psComplete || !HasPrinters) {
        return;
    }
    PrintStoredPages();
}

void TPRPrinter::PrintStoredPages() {
    DevicePrinter->Title = DocumentTitle;
    // A job still open is aborted first, so that BeginDoc below starts a new one.
    if (DevicePrinter->Printing()) {
        DevicePrinter->Abort();
    }
    try {
        DriverSettings->ApplyToDriver();
        DevicePrinter->BeginDoc();
        // A bound of 0 is open: with five pages, 2 and 0 print pages 2 to 5.
        const int32_t first = PrintFirstPage == 0 ? 1 : PrintFirstPage;
        const int32_t last = PrintLastPage == 0 ? PageTotal : PrintLastPage;
        // The counter is 64 bits wide so that stepping past a last page of 2147483647 cannot
        // overflow.
        for (int64_t p = first; p <= last; ++p) {
            // Processing messages between pages gives the user interface a chance to call
            // RequestCancel; the flag is read after the page is drawn.
            ProcessPendingMessages();
            {
                // One picture at a time: fetched, drawn and freed before the next.
                std::unique_ptr<TMetafile> picture = FetchPage(static_cast<int32_t>(p));
                const TRect area{0, 0, DevicePrinter->PageWidth(), DevicePrinter->PageHeight()};
                DevicePrinter->Canvas()->StretchDraw(area, picture.get());
            }
            // NewPage runs only between pages, so five pages need four calls and no blank sheet
            // follows.
            if (p < last) {
                DevicePrinter->NewPage();
            }
            if (CancelRequested) {
                DevicePrinter->Abort();
                break;
            }
        }
    } catch (...) {
        // An open job is ended before the error goes on to the caller, so the printer is not left
        // in the middle of a document.
        if (DevicePrinter->Printing()) {
            try {
                DevicePrinter->EndDoc();
            } catch (...) {
                // The error that brought us here is the one to report.
            }
        }
        throw;
    }
    // The normal path ends its job here; the cancelled path has already called Abort.
    if (DevicePrinter->Printing()) {
        DevicePrinter->EndDoc();
    }
}

}  // namespace pelagon
