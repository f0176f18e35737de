// The report component on its own: the paper it learns while it is built, the
// settings it hands a new printer, and a preview closed during generation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "page_store/page_list.h"
#include "platform/messages/messages.h"
#include "platform/printers/printer_backend.h"
#include "platform/printers/test_printer_driver.h"
#include "platform/report/PRRpt.h"
#include "report_printer/pr_printer.h"

namespace pelagon::test {
namespace {

class ReportComponent : public ::testing::Test {
protected:
    void TearDown() override { UseSystemPrinters(); }
};

TEST_F(ReportComponent, LearnsItsPaperFromTheDefaultPrinter) {
    ScriptedPrinter letter;
    letter.DefaultPaper = DMPAPER_LETTER;
    InstallTestPrinters({letter});
    EXPECT_EQ(TPRReport(nullptr).Page.PaperSize, Letter);
    InstallTestPrinters({});
    EXPECT_EQ(TPRReport(nullptr).Page.PaperSize, A4);
}

struct SettingsCase {
    const char* name;
    TPRPaperSize paper;
    TPrinterOrientation orientation;
    long double width, length;  // 0.1 mm
    bool compression;
    int32_t sheetWidth, sheetLength;
};

class HandsItsSettings : public ReportComponent,
                         public ::testing::WithParamInterface<SettingsCase> {};

// A preview event of the report's own opens no window, so the preview is over
// at once and the printer stays for a look.
TEST_P(HandsItsSettings, ToTheNewPrinterBeforeRecording) {
    const SettingsCase& c = GetParam();
    InstallTestPrinters({ScriptedPrinter{}});
    TPRReport report(nullptr);
    report.Page.PaperSize = c.paper;
    report.Page.Orientation = c.orientation;
    report.Page.Width = c.width;
    report.Page.Length = c.length;
    report.Options.Compression = c.compression;
    int previews = 0;
    report.OnPreview = [&](TObject* sender) {
        ++previews;
        EXPECT_EQ(sender, report.CurrentPrinter());
    };
    report.PreviewReport();
    ASSERT_NE(report.CurrentPrinter(), nullptr);
    const TPRPrinter& printer = *report.CurrentPrinter();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(printer.MasterReport, &report);
    EXPECT_EQ(printer.OutputTarget, otPageList);
    EXPECT_EQ(printer.PrinterState, psComplete);
    EXPECT_EQ(printer.PageTotal, 0);
    EXPECT_EQ(printer.ReadPaperSize(), c.paper);
    EXPECT_EQ(printer.ReadOrientation(), c.orientation);
    EXPECT_EQ(printer.ReadSheetWidth(), c.sheetWidth);
    EXPECT_EQ(printer.ReadSheetLength(), c.sheetLength);
    EXPECT_EQ(printer.Pages->CompressPages, c.compression);
    EXPECT_EQ(printer.PrintFirstPage, 0);
    EXPECT_EQ(printer.PrintLastPage, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paper, HandsItsSettings,
    ::testing::Values(
        SettingsCase{"A4Portrait", A4, poPortrait, 2100, 2970, false, 2100, 2970},
        SettingsCase{"LetterLandscape", Letter, poLandscape, 2100, 2970, true, 2159, 2794},
        // Custom sheets are rounded to whole tenths, halves to even.
        SettingsCase{"CustomRounded", Custom, poPortrait, 1500.4L, 2000.5L, false, 1500, 2000}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) {
        return std::string(info.param.name);
    });

// Closing the preview while the report is produced only cancels; the report
// then frees the printer, and no after-preview event fires since no preview
// was shown. The close arrives at the first message pump: without printers at
// the end of the document, with printers already while the printer is chosen.
class PreviewClosedDuringGeneration : public ReportComponent,
                                      public ::testing::WithParamInterface<bool> {};

TEST_P(PreviewClosedDuringGeneration, CancelsAndFreesThePrinter) {
    std::vector<ScriptedPrinter> printers;
    if (GetParam()) {
        printers.push_back(ScriptedPrinter{});
    }
    InstallTestPrinters(printers);
    TPRReport report(nullptr);
    int afterPreview = 0;
    report.AfterPreview = [&](TObject*) { ++afterPreview; };
    report.OnPreview = [&](TObject*) { PostMessageA(report.Handle(), PRM_PREVIEW_CLOSED, 0, 0); };
    report.PreviewReport();
    EXPECT_EQ(report.CurrentPrinter(), nullptr);
    EXPECT_FALSE(report.Generating());
    EXPECT_EQ(afterPreview, 0);
}

INSTANTIATE_TEST_SUITE_P(AnyMachine, PreviewClosedDuringGeneration, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithPrinters" : "WithoutPrinters");
                         });

}  // namespace
}  // namespace pelagon::test
