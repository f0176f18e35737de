#pragma once
// The report component: the windowed control on a form that produces a report
// into a report printer, opens its preview, prints it again on request and
// follows the preview until it closes. The viewer's report has no bands and
// no data set, so every generation records a document of no pages.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/win_control.h"
#include "platform/graphics/canvas.h"
#include "platform/printers/printer.h"
#include "report_printer/paper_tables.h"
#include "report_printer/pr_printer.h"
#include "report_printer/pr_printer_settings.h"

namespace pelagon {

class TPRProgressForm;

// The print settings a form description stores for a report.
class TPRReportPrinterSettings : public TPRPrinterSettings {
public:
    using TPRPrinterSettings::TPRPrinterSettings;
};

// Which sides of the report's panel get a frame line.
struct TPRFrame {
    TColor Color = clBlack;
    bool DrawTop = false;
    bool DrawBottom = false;
    bool DrawLeft = false;
    bool DrawRight = false;
};

struct TPRReportOptions {
    bool FirstPageHeader = false;
    bool LastPageFooter = false;
    bool Compression = false;  // page bodies are coded when recorded
};

enum TPRUnits : uint8_t { MM, Inches, Pixels };

// The report's paper. Lengths in tenths of a millimetre.
struct TPRPage {
    int32_t Columns = 1;
    TPrinterOrientation Orientation = poPortrait;
    TPRPaperSize PaperSize = A4;
    long double BottomMargin = 100;
    long double Length = 2970;
    long double TopMargin = 100;
    long double Width = 2100;
    long double LeftMargin = 100;
    long double RightMargin = 100;
    long double ColumnSpace = 0;
};

class TCustomPRReport : public TWinControl {
public:
    explicit TCustomPRReport(TComponent* owner);
    ~TCustomPRReport() override;

    // Opens the preview of the report and returns when it is over.
    void PreviewReport();
    // Produces the report on the system printer (what a print request asks for).
    void PrintReport();

    // The printer of the current preview, or null.
    TPRPrinter* CurrentPrinter() const { return printer_.get(); }
    // A generation is under way.
    bool Generating() const { return generating_; }

    // Settings, as the form description gives them.
    std::unique_ptr<TPRReportPrinterSettings> PrinterSettings;
    TPRPage Page;
    TPRFrame Frame;
    TFont Font;
    std::vector<std::pair<std::string, std::string>> Functions;
    TPRReportOptions Options;
    std::string ReportTitle;
    bool ShowProgress = true;
    bool PrintIfEmpty = true;
    bool SnapToGrid = true;
    TPRUnits Units = MM;
    int32_t Zoom = 100;

    TNotifyEvent OnPreview;
    TPRAfterPreviewEvent AfterPreview;
    TPRAfterPrintEvent AfterPrint;

private:
    static std::unique_ptr<TPRReportPrinterSettings> CreatePrinterSettings();
    std::unique_ptr<TPRPrinter> NewPrinter(TPRPrinter* previous);
    void OpenPreviewOn(TPRPrinter& printer);
    // True when the generation was cancelled.
    bool Generate(TPRPrinter& printer);
    void WriteSettingsTo(TPRPrinter& printer);
    void FollowPreview();
    void PreviewClosed();
    void PrintSetup(TObject* sender);
    void Export(TPRExportFilterBase* filter);

    std::unique_ptr<TPRPrinter> printer_;
    bool generating_ = false;
    bool cancelled_ = false;
};

class TPRReport : public TCustomPRReport {
public:
    using TCustomPRReport::TCustomPRReport;
};

}  // namespace pelagon
