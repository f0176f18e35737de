// The recording contract: a document page by page into metafiles kept in the
// page list, or within the print range onto the system printer.
#include "page_store/page_list.h"
#include "page_store/pr_stream.h"
#include "platform/system/pending_messages.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/graphics/screen.h"
#include "platform/metafile/metafile.h"
#include "report_printer/pr_printer.h"
#include "report_printer/printer_settings.h"
#include "report_printer/string_table.h"

namespace pelagon {

namespace {

constexpr int32_t kSpillThreshold = 100000;

// An inch has 254 tenths of a millimetre, so 96 pixels per inch give about 0.378 pixels per tenth.
long double ScreenFactor() { return static_cast<long double>(Screen().PixelsPerInch) / 254.0L; }

}  // namespace

// Opens a recording for the current OutputTarget; pages follow through BeginNextPage, and
// FinishDocument or AbortDocument ends it. A completed document must go through DiscardPages
// first, since any state but psIdle throws.
void TPRPrinter::StartDocument() {
    ReadyPageCount = 0;
    CancelRequested = false;
    // The settings reach the driver before the offsets and the device resolution are read from it
    // below.
    if (OutputTarget == otPrinter) {
        DriverSettings->ApplyToDriver();
    }
    TopOffsetInUse = TopOffsetForTarget();
    LeftOffsetInUse = LeftOffsetForTarget();
    if (PrinterState != psIdle) {
        throw EPRError(strings::SPrinterNotReady);
    }
    RecordingPage.reset();
    CurrentPageNo = 0;
    PageTotal = 0;
    PrinterState = psRecording;
    if (OutputTarget == otPageList) {
        // Ownership leaves the smart pointer here: PageData and Pages share the raw stream until
        // DiscardPages deletes it.
        PageData = TPRStream::CreateInMemory(kSpillThreshold).release();
        Pages->PageData = PageData;
        VertFactor = ScreenFactor();
        HorzFactor = VertFactor;
    } else {
        HorzFactor = GetDeviceCaps(DevicePrinter->Handle(), LOGPIXELSX) / 254.0L;
        VertFactor = GetDeviceCaps(DevicePrinter->Handle(), LOGPIXELSY) / 254.0L;
    }
}

// Tests the page counted by PageTotal, so the answer changes when BeginNextPage increments it. A
// bound of 0 is open: with 2 and 0, page 1 is out and every later page is in.
bool TPRPrinter::PageInPrintRange() const {
    if (PrintFirstPage > 0 && PageTotal < PrintFirstPage) {
        return false;
    }
    if (PrintLastPage > 0 && PageTotal > PrintLastPage) {
        return false;
    }
    return true;
}

void TPRPrinter::AppendRecordingPage() {
    ClosePageMetafile();
    // The picture goes whether or not the append succeeds.
    std::unique_ptr<TMetafile> page = std::move(RecordingPage);
    Pages->AppendPage(*page);
}

void TPRPrinter::BeginNextPage() {
    if (PrinterState != psRecording) {
        throw EPRError(strings::SIllegalNewPage);
    }
    // The previous page is closed before PageTotal moves on, so the range test here still concerns
    // that page. With the range 2 to 3, page 1 is thrown away, closing page 2 calls NewPage, and
    // closing page 3 does not.
    if (CurrentPageNo > 0) {
        if (OutputTarget == otPageList) {
            AppendRecordingPage();
        } else if (PageInPrintRange()) {
            ClosePrinterPage();
        } else {
            ClosePageMetafile();
            RecordingPage.reset();
        }
        PublishAvailablePages(ReadyPageCount + 1);
    }
    ++PageTotal;
    ++CurrentPageNo;
    if (OutputTarget == otPrinter && PageInPrintRange()) {
        OpenPrinterPage();
    } else {
        // A page outside the print range is still drawn, into a metafile that is dropped later, so
        // the report has a canvas for it.
        OpenPageMetafile();
    }
}

void TPRPrinter::OpenPageMetafile() {
    auto page = std::make_unique<TMetafile>();
    page->SetWidth(HorzPixels(PageWidthTenthsMm()));
    page->SetHeight(VertPixels(PageLengthTenthsMm()));
    RecordingPage = std::move(page);
    // The canvas draws into RecordingPage, so the picture must be in place first and must outlive
    // the canvas.
    recordingCanvas_ = std::make_unique<TMetafileCanvas>(*RecordingPage, nullptr);
    PageCanvas = recordingCanvas_.get();
    VertFactor = ScreenFactor();
    HorzFactor = VertFactor;
}

void TPRPrinter::OpenPrinterPage() {
    // The job starts with the first page inside the range. For later pages the sheet was already
    // begun by NewPage in ClosePrinterPage.
    if (!DevicePrinter->Printing()) {
        DevicePrinter->Title = DocumentTitle;
        DevicePrinter->BeginDoc();
        PageCanvas = DevicePrinter->Canvas();
    } else {
        PageCanvas = DevicePrinter->Canvas();
        PageCanvas->Refresh();
    }
    // The factors are set again for each printed page, because a skipped page before it left them
    // at the screen's resolution.
    HorzFactor = GetDeviceCaps(DevicePrinter->Handle(), LOGPIXELSX) / 254.0L;
    VertFactor = GetDeviceCaps(DevicePrinter->Handle(), LOGPIXELSY) / 254.0L;
}

void TPRPrinter::ClosePageMetafile() {
    // Freeing the canvas finishes the picture and hands it to RecordingPage.
    PageCanvas = nullptr;
    recordingCanvas_.reset();
}

void TPRPrinter::ClosePrinterPage() {
    // The last page of a closed range stays open for the end of the job, so no
    // empty page follows it.
    if (DevicePrinter->Printing() && PageTotal != PrintLastPage) {
        DevicePrinter->NewPage();
    }
}

void TPRPrinter::FinishDocument() {
    if (PrinterState != psRecording) {
        return;
    }
    if (OutputTarget == otPrinter) {
        if (CurrentPageNo > 0 && !PageInPrintRange()) {
            ClosePageMetafile();
            RecordingPage.reset();
        }
        // If no page fell inside the range, BeginDoc never ran and there is no job to end.
        if (DevicePrinter->Printing()) {
            DevicePrinter->EndDoc();
        }
    } else if (PageTotal > 0) {
        AppendRecordingPage();
    }
    // The state changes before pending messages are processed, so a handler that runs there finds
    // a complete document and can fetch its pages.
    PrinterState = psComplete;
    ProcessPendingMessages();
    // BeginNextPage announces a page when the next one starts, so the last one is announced here:
    // three pages give 1, 2 and then 3.
    PublishAvailablePages(ReadyPageCount + 1);
    if (OutputTarget == otPageList) {
        Pages->CompleteFile();
    } else if (AfterPrintHandler) {
        AfterPrintHandler(this);
    }
}

void TPRPrinter::AbortDocument() {
    if (PrinterState != psRecording) {
        return;
    }
    if (OutputTarget == otPrinter) {
        if (DevicePrinter->Printing()) {
            DevicePrinter->Abort();
        }
        if (CurrentPageNo > 0 && !PageInPrintRange()) {
            ClosePageMetafile();
            RecordingPage.reset();
        }
    } else if (RecordingPage != nullptr) {
        // The page in progress is kept as far as it was drawn, and psComplete lets FetchPage read
        // what was recorded. Neither the after-print handler nor CompleteFile is called on this
        // path.
        AppendRecordingPage();
    }
    PrinterState = psComplete;
}

}  // namespace pelagon
