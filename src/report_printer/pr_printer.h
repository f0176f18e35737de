#pragma once
// TPRPrinter: where a report is recorded page by page (into the page store or
// onto the system printer), loaded from and saved to a PRP file, printed and
// shown. The report component creates one for every run; the preview control
// and the preview window show its pages.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/messages/messages.h"
#include "platform/object.h"
#include "platform/printers/printer.h"
#include "report_printer/paper_tables.h"

namespace pelagon {

class TCanvas;
class TMetafile;
class TMetafileCanvas;
class TPRExportFilterBase;
class TPRPageList;
class TPRStream;
class TPrinterSettings;
class TWinControl;

enum TPRPrinterState : uint8_t { psIdle = 0, psRecording = 1, psComplete = 2 };
enum TPROutputTarget : uint8_t { otPageList = 0, otPrinter = 1 };

// Misuse of the printer: "Illegal call to NewPage", "PRPrinter not ready".
class EPRError : public Exception {
public:
    using Exception::Exception;
};

// The printer's messages. Progress and page counts travel whole in the first
// parameter; receivers read its low 16 bits.
inline constexpr uint32_t PRM_PROGRESS = WM_USER + 0;
inline constexpr uint32_t PRM_PAGE_AVAILABLE = WM_USER + 1;
inline constexpr uint32_t PRM_PRINT_REQUEST = WM_USER + 2;
inline constexpr uint32_t PRM_PREVIEW_CLOSED = WM_USER + 4;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TPRAfterPrintEvent = std::function<void(TObject* sender)>;
using TPRAfterPreviewEvent = std::function<void(TObject* sender)>;
using TPRExportEvent = std::function<void(TPRExportFilterBase* filter)>;

class TPRPrinter : public TPersistent {
public:
    TPRPrinter();
    ~TPRPrinter() override;
    TPRPrinter(const TPRPrinter&) = delete;
    TPRPrinter& operator=(const TPRPrinter&) = delete;

    static std::unique_ptr<TPRPrinter> CreatePRPrinter() { return std::make_unique<TPRPrinter>(); }

    // Core.
    void DiscardPages();
    void NotifyPreviewClosed();
    int32_t HorzPixelPos(long double x) const;
    int32_t HorzPixels(long double w) const;
    int32_t VertPixelPos(long double y) const;
    int32_t VertPixels(long double h) const;
    void SetCompressPages(bool value);
    int32_t LeftOffsetForTarget() const;
    int32_t TopOffsetForTarget() const;
    int32_t PageWidthTenthsMm() const;
    int32_t PageLengthTenthsMm() const;
    void WritePrinterNumber(int32_t n);
    TCanvas* ReadPageCanvas() const { return PageCanvas; }
    void PublishAvailablePages(int32_t n);
    void PublishProgress(int32_t percent);
    void SetPreviewShown(bool value);
    bool PreviewShown() const { return previewShown_; }

    // Settings forwarded to the driver settings.
    TPrinterOrientation ReadOrientation() const;
    void WriteOrientation(TPrinterOrientation value);
    TPRPaperSize ReadPaperSize() const;
    void WritePaperSize(TPRPaperSize value);
    int32_t ReadSheetWidth() const;
    void WriteSheetWidth(int32_t value);
    int32_t ReadSheetLength() const;
    void WriteSheetLength(int32_t value);
    void WriteCopies(int32_t value);
    void WriteOutputBin(TPRBin value);
    void WriteOutputTarget(TPROutputTarget value) { OutputTarget = value; }

    // Recording.
    void StartDocument();
    void BeginNextPage();
    void FinishDocument();
    void AbortDocument();
    void RequestCancel() { CancelRequested = true; }
    bool PageInPrintRange() const;

    // Stored reports.
    std::unique_ptr<TMetafile> FetchPage(int32_t n);
    void LoadPreparedReport(const std::string& fileName);
    void SavePreparedReport(const std::string& fileName);
    void ExportThroughFilter(TPRExportFilterBase* filter);
    void PrintPages();
    void RunPrintSetup(TObject* sender);

    // Preview launch (the preview subsystem implements it).
    void StartPreview();

    // The fields, open to the report component, the page list and the preview.
    std::unique_ptr<TPrinter> DevicePrinter;
    std::unique_ptr<TPrinterSettings> DriverSettings;
    TPRStream* PageData = nullptr;  // shared with Pages; released by DiscardPages
    TPRAfterPrintEvent AfterPrintHandler;
    TPRAfterPreviewEvent AfterPreviewHandler;
    int32_t ReadyPageCount = 0;
    bool CancelRequested = false;
    TCanvas* PageCanvas = nullptr;
    TPROutputTarget OutputTarget = otPageList;
    int32_t PrintFirstPage = 0;
    int32_t PrintLastPage = 0;
    int32_t LeftOffsetInUse = 0;  // 0.1 mm
    TWinControl* PreviewClient = nullptr;
    TWinControl* MasterReport = nullptr;
    std::unique_ptr<TMetafile> RecordingPage;
    TPRExportEvent ExportHandler;
    TNotifyEvent PreviewRequestHandler;
    TNotifyEvent PrintSetupHandler;
    int32_t PageTotal = 0;
    int32_t CurrentPageNo = 0;
    bool HasPrinters = false;
    int32_t ProgressPercent = 0;
    std::string DocumentTitle;
    int32_t TopOffsetInUse = 0;  // 0.1 mm
    TPRPrinterState PrinterState = psIdle;
    long double HorzFactor = 1.0L;  // device pixels per 0.1 mm
    long double VertFactor = 1.0L;
    std::unique_ptr<TPRPageList> Pages;
    bool LoadedFromFile = false;

private:
    void OpenPageMetafile();
    void OpenPrinterPage();
    void ClosePageMetafile();
    void ClosePrinterPage();
    void AppendRecordingPage();
    void GuessPaperFromFirstPage();
    void PrintStoredPages();

    bool previewShown_ = false;
    std::unique_ptr<TMetafileCanvas> recordingCanvas_;
};

// Gives a platform printer object a fresh device mode holding the driver's defaults.
void ReloadDeviceDefaults(TPrinter& printer);

}  // namespace pelagon
