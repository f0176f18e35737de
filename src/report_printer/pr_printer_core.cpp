// Construction, destruction, printer choice, conversions, page extents, the
// preview-shown flag and the messages to the preview client and the master.
#include <cmath>

#include "page_store/page_list.h"
#include "page_store/pr_stream.h"
#include "platform/app/guard.h"
#include "platform/system/pending_messages.h"
#include "platform/controls/win_control.h"
#include "platform/metafile/metafile.h"
#include "platform/graphics/metafile_canvas.h"
#include "report_preview/pr_preview.h"
#include "report_printer/pr_printer.h"
#include "report_printer/printer_settings.h"

namespace pelagon {

namespace {

// Nearest whole number, halves to even, then its low 32 bits.
int32_t RoundToInt32(long double value) {
    const long double r = std::nearbyint(value);
    if (!std::isfinite(r)) {
        return 0;
    }
    // Casting an out-of-range floating value straight to an integer is undefined, so the value is
    // first brought into 0 to 2^32 - 1. For example, -1 becomes 4294967295, which casts back to
    // -1, and 2^32 + 5 becomes 5.
    const long double twoTo32 = 4294967296.0L;
    long double low = std::fmod(r, twoTo32);
    if (low < 0) {
        low += twoTo32;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(low));
}

}  // namespace

// Two printer objects are involved: the shared Printer() supplies the list and the current
// selection, while DevicePrinter belongs to this object and is what the driver settings are
// attached to.
TPRPrinter::TPRPrinter() {
    HasPrinters = !Printer().Printers().empty();
    DevicePrinter = std::make_unique<TPrinter>();
    DriverSettings = std::make_unique<TPrinterSettings>();
    if (HasPrinters) {
        DriverSettings->AttachPrinter(DevicePrinter.get());
        ProcessPendingMessages();
        const int32_t index = Printer().PrinterIndex();
        // The shared selection is taken over only if the index lies below the end of
        // DevicePrinter's own list; otherwise DevicePrinter keeps the selection it has.
        if (index < static_cast<int32_t>(DevicePrinter->Printers().size())) {
            DevicePrinter->SetPrinterIndex(index);
        }
    }
    // These are starting values from the driver. StartDocument replaces them with the offsets for
    // its target, which are 0 for the page list.
    TopOffsetInUse = DriverSettings->ReadOffsetTop();
    LeftOffsetInUse = DriverSettings->ReadOffsetLeft();
    OutputTarget = otPageList;
    PrinterState = psIdle;
    CurrentPageNo = 0;
    Pages = std::make_unique<TPRPageList>();
    ReadyPageCount = 0;
    HorzFactor = 1.0L;
    VertFactor = 1.0L;
}

TPRPrinter::~TPRPrinter() {
    // PageData is a raw pointer that DiscardPages deletes, so a printer that holds a document must
    // pass through it while Pages still exists.
    if (PrinterState != psIdle) {
        DiscardPages();
    }
    // A page still open when the printer goes: its canvas first, then its picture.
    PageCanvas = nullptr;
    recordingCanvas_.reset();
    RecordingPage.reset();
    DevicePrinter.reset();
    DriverSettings.reset();
    Pages.reset();
    if (auto* preview = dynamic_cast<TPRPreview*>(PreviewClient)) {
        // Unbinding runs the after-preview callback; what it raises is shown,
        // since nothing may leave a destructor.
        Guarded([&] { preview->BindPrinter(nullptr); });
    }
}

// Returns the printer to psIdle from any state, which StartDocument requires. Discarding during a
// recording also sets the cancel flag; since the state is idle at once, a later BeginNextPage
// throws, while FinishDocument and AbortDocument return without effect.
void TPRPrinter::DiscardPages() {
    if (PrinterState == psRecording) {
        RequestCancel();
    }
    // PageData and Pages->PageData point to the same stream. It is deleted once and both pointers
    // are cleared, so neither is left dangling.
    if (PageData != nullptr) {
        delete PageData;
        PageData = nullptr;
        Pages->PageData = nullptr;
    }
    Pages->ForgetPages();
    PrinterState = psIdle;
}

void TPRPrinter::WritePrinterNumber(int32_t n) {
    if (!HasPrinters) {
        return;
    }
    // The order matters: the new printer is selected and given its default device mode before
    // QueryDriver runs, so that the query concerns the new printer and not the previous one.
    DevicePrinter->SetPrinterIndex(n);
    ReloadDeviceDefaults(*DevicePrinter);
    DriverSettings->QueryDriver();
}

void ReloadDeviceDefaults(TPrinter& printer) {
    std::string device, driver, port;
    HGLOBAL devMode = nullptr;
    printer.GetPrinter(device, driver, port, devMode);
    // The names just read go back unchanged; the null device mode in place of the current one is
    // what asks for the defaults.
    printer.SetPrinter(device, driver, port, nullptr);
}

// A position is measured from the sheet's edge, so the offset in use comes off before scaling.
// With an offset of 50 and 96 pixels per inch, x = 304 gives (304 - 50) * 96 / 254 = 96.
// HorzPixels scales a plain width and subtracts nothing.
int32_t TPRPrinter::HorzPixelPos(long double x) const {
    return RoundToInt32((x - static_cast<long double>(LeftOffsetInUse)) * HorzFactor);
}

int32_t TPRPrinter::HorzPixels(long double w) const { return RoundToInt32(w * HorzFactor); }

int32_t TPRPrinter::VertPixelPos(long double y) const {
    return RoundToInt32((y - static_cast<long double>(TopOffsetInUse)) * VertFactor);
}

int32_t TPRPrinter::VertPixels(long double h) const { return RoundToInt32(h * VertFactor); }

void TPRPrinter::SetCompressPages(bool value) { Pages->CompressPages = value; }

// Pages for the page list are recorded from the sheet's edge, so only the system printer has an
// offset.
int32_t TPRPrinter::LeftOffsetForTarget() const {
    return OutputTarget == otPrinter ? DriverSettings->ReadOffsetLeft() : 0;
}

int32_t TPRPrinter::TopOffsetForTarget() const {
    return OutputTarget == otPrinter ? DriverSettings->ReadOffsetTop() : 0;
}

// Landscape swaps the two stored sides: A4 is 2100 wide in portrait and 2970 in landscape. Default
// and Custom have no table row and use the sheet extents from the settings, swapped in the same
// way. PageLengthTenthsMm must pick the opposite side in each case.
int32_t TPRPrinter::PageWidthTenthsMm() const {
    const TPRPaperSize paper = DriverSettings->ReadPaperSize();
    const bool portrait = DriverSettings->ReadOrientation() == poPortrait;
    if (paper == Default || paper == Custom) {
        return portrait ? DriverSettings->ReadSheetWidth() : DriverSettings->ReadSheetLength();
    }
    const PaperRow& row = PaperDimensions[paper - 1];
    return RoundToInt32((portrait ? row.Width : row.Length) * 10.0L);
}

int32_t TPRPrinter::PageLengthTenthsMm() const {
    const TPRPaperSize paper = DriverSettings->ReadPaperSize();
    const bool portrait = DriverSettings->ReadOrientation() == poPortrait;
    if (paper == Default || paper == Custom) {
        return portrait ? DriverSettings->ReadSheetLength() : DriverSettings->ReadSheetWidth();
    }
    const PaperRow& row = PaperDimensions[paper - 1];
    return RoundToInt32((portrait ? row.Length : row.Width) * 10.0L);
}

TPrinterOrientation TPRPrinter::ReadOrientation() const { return DriverSettings->ReadOrientation(); }
void TPRPrinter::WriteOrientation(TPrinterOrientation value) { DriverSettings->WriteOrientation(value); }
TPRPaperSize TPRPrinter::ReadPaperSize() const { return DriverSettings->ReadPaperSize(); }
void TPRPrinter::WritePaperSize(TPRPaperSize value) { DriverSettings->WritePaperSize(value); }
int32_t TPRPrinter::ReadSheetWidth() const { return DriverSettings->ReadSheetWidth(); }
void TPRPrinter::WriteSheetWidth(int32_t value) { DriverSettings->WriteSheetWidth(value); }
int32_t TPRPrinter::ReadSheetLength() const { return DriverSettings->ReadSheetLength(); }
void TPRPrinter::WriteSheetLength(int32_t value) { DriverSettings->WriteSheetLength(value); }
void TPRPrinter::WriteCopies(int32_t value) { DriverSettings->WriteCopies(value); }
void TPRPrinter::WriteOutputBin(TPRBin value) { DriverSettings->WriteOutputBin(value); }

void TPRPrinter::SetPreviewShown(bool value) {
    // Only the change from shown to hidden cancels a recording and calls the handler; a repeated
    // false just stores the flag again. The handler must leave this printer alive, because the
    // guard writes to previewShown_ after the handler returns.
    if (previewShown_ && !value) {
        // The flag still reads true while the handler runs, and goes off however it ends.
        struct ClearOnExit {
            bool& flag;
            ~ClearOnExit() { flag = false; }
        } clear{previewShown_};
        if (PrinterState == psRecording) {
            RequestCancel();
        }
        if (AfterPreviewHandler) {
            AfterPreviewHandler(this);
        }
        return;
    }
    previewShown_ = value;
}

void TPRPrinter::PublishAvailablePages(int32_t n) {
    ReadyPageCount = n;
    // The message is posted, so recording goes on without waiting for the preview. The cast
    // through uint32_t keeps a negative number from being sign-extended in a 64-bit WPARAM.
    if (PreviewClient != nullptr) {
        PostMessageA(PreviewClient->Handle(), PRM_PAGE_AVAILABLE,
                     static_cast<WPARAM>(static_cast<uint32_t>(ReadyPageCount)), 0);
    }
}

void TPRPrinter::PublishProgress(int32_t percent) {
    ProgressPercent = percent;
    if (PreviewClient != nullptr) {
        PostMessageA(PreviewClient->Handle(), PRM_PROGRESS,
                     static_cast<WPARAM>(static_cast<uint32_t>(ProgressPercent)), 0);
    }
}

void TPRPrinter::NotifyPreviewClosed() {
    // Unlike the posted messages, this one is sent, so the call returns only after the master has
    // handled it. The pointer in the last parameter tells the master which printer it concerns.
    if (MasterReport != nullptr) {
        // The master may destroy this printer while it handles the message:
        // nothing of the printer is touched after the send.
        SendMessageA(MasterReport->Handle(), PRM_PREVIEW_CLOSED, 0,
                     reinterpret_cast<LPARAM>(this));
    }
}

}  // namespace pelagon
