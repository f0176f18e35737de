// The viewer as a whole, in this process: the start-up road into the preview,
// the ways out of it, and print and save before any report is loaded.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/application.h"
#include "platform/app/guard.h"
#include "platform/forms/file_dialogs.h"
#include "platform/forms/message_box.h"
#include "platform/forms/speed_button.h"
#include "platform/forms/status_bar.h"
#include "platform/forms/tool_bar.h"
#include "platform/printers/printer_backend.h"
#include "platform/printers/test_printer_driver.h"
#include "report_preview/pr_preview.h"
#include "report_preview/preview_image.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"
#include "viewer_app/UnPelagon.h"
#include "viewer_session.h"

namespace pelagon::test {

namespace {

// The tests below read the zoom from panel 0 and the page position from panel 1.
std::string StatusText(TPRStandardPreview& preview, int32_t panel) {
    return preview.StatusBar->Panels(panel).Text();
}

// Asks the form's report afresh at each call, so a test can compare the result with a pointer it
// kept from before.
TPRPrinter* PreviewPrinter() {
    return Form1->PRReport1->CurrentPrinter();
}

// Records the text of message box requests for as long as it lives: the constructor installs a
// hook and keeps the previous one, the destructor puts that back. The hook captures this, so it
// must not stay installed once the object is gone, and nested instances have to end in reverse
// order.
class MessageBoxes {
public:
    MessageBoxes()
        : previous_(
              SetMessageBoxHook([this](const TMessageBoxRequest& r) { texts.push_back(r.Text); })) {
    }
    ~MessageBoxes() { SetMessageBoxHook(previous_); }
    std::vector<std::string> texts;

private:
    TMessageBoxHook previous_;
};

// googletest builds a new fixture for each test, so boxes_ starts empty every time and its hook
// stays in place until after TearDown.
class ViewerApp : public ::testing::Test {
protected:
    // Replaces the scripted printers that the tests install, so that they do not carry over into a
    // later test.
    void TearDown() override { UseSystemPrinters(); }

    MessageBoxes boxes_;
};

TEST_F(ViewerApp, StartsIntoThePreviewOfAnEmptyReport) {
    InstallTestPrinters({ScriptedPrinter{}});
    ViewerSession session;
    session.Then([] {
        TPRStandardPreview& preview = *FindPreview();
        EXPECT_EQ(preview.WindowState(), wsMaximized);
        EXPECT_EQ(preview.Caption(), "Visualizar");
        EXPECT_FALSE(preview.PRPreview->PageImage()->HasPage());
        EXPECT_TRUE(preview.ZoomToWidth->Down());
        EXPECT_EQ(StatusText(preview, 0), "0%");
        EXPECT_EQ(StatusText(preview, 1), "Page 1 of 0");
        // Enabled by the page-available message: the printer was idle when
        // the window was built.
        EXPECT_TRUE(preview.Print->Enabled());
        // The show event of the main form has not returned yet.
        EXPECT_FALSE(Form1->Widget()->isVisible());

        TPRPrinter& printer = *PreviewPrinter();
        EXPECT_EQ(printer.PrinterState, psComplete);
        // A finished document may have no pages. The status bar then still counts from one, which
        // gives the "Page 1 of 0" checked above.
        EXPECT_EQ(printer.PageTotal, 0);
        EXPECT_EQ(printer.OutputTarget, otPageList);
        EXPECT_EQ(printer.MasterReport, Form1->PRReport1);
        EXPECT_EQ(printer.PreviewClient, preview.PRPreview);
        EXPECT_TRUE(printer.PreviewShown());
        EXPECT_EQ(printer.ReadPaperSize(), A4);
        EXPECT_EQ(printer.ReadOrientation(), poPortrait);
        EXPECT_TRUE(printer.DocumentTitle.empty());
    });
    session.Then([] { FindPreview()->ExitClick(nullptr); });
    EXPECT_EQ(session.Run(), 0);
    EXPECT_TRUE(session.EndedByItself());
    // No steps left means that the checks above really ran; a program that ended early would
    // otherwise pass without them.
    EXPECT_EQ(session.StepsLeft(), 0u);
}

// One way to close the preview. The name becomes part of the test's name, so it must be unique in
// the suite and keep to characters googletest accepts there.
struct CloseCase {
    const char* name;
    std::function<void(TPRStandardPreview&)> close;
};

class ClosingThePreview : public ViewerApp, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingThePreview, EndsTheProgram) {
    InstallTestPrinters({});
    ViewerSession session;
    // The preview is looked up when the step runs, not when it is queued, because the viewer only
    // opens it during the run.
    session.Then([] { GetParam().close(*FindPreview()); });
    EXPECT_EQ(session.Run(), 0);
    EXPECT_TRUE(session.EndedByItself());
    EXPECT_EQ(FindPreview(), nullptr);
    EXPECT_TRUE(boxes_.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ByEveryWayOut, ClosingThePreview,
    ::testing::Values(
        CloseCase{"Esc",
                  [](TPRStandardPreview& preview) {
                      // Keys reach the window's Qt window first, as on screen.
                      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                      // sendEvent delivers the event before it returns and does not take
                      // ownership, so press can live on the stack; postEvent would need one made
                      // with new.
                      QCoreApplication::sendEvent(preview.Widget()->windowHandle(), &press);
                  }},
        CloseCase{"CloseButton", [](TPRStandardPreview& preview) { preview.ExitButton->Click(); }},
        CloseCase{"CloseBox", [](TPRStandardPreview& preview) { preview.Widget()->close(); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Pressing print before any load asks the report to print itself again: with
// printers it records its empty report for the printer, which starts no job;
// without printers nothing happens. Either way the preview keeps its printer.
struct PrintCase {
    const char* name;
    bool withPrinters;
    // Counts AfterPrint events, not jobs: with printers the event fires once although the driver's
    // job list stays empty.
    int afterPrintCalls;
};

class PrintBeforeLoad : public ViewerApp, public ::testing::WithParamInterface<PrintCase> {};

// The first step notes the printer and presses Print; the second, run after that click has
// returned, checks that the same printer object still serves the preview.
TEST_P(PrintBeforeLoad, LeavesThePreviewAsItWas) {
    std::vector<ScriptedPrinter> printers;
    if (GetParam().withPrinters) {
        printers.push_back(ScriptedPrinter{});
    }
    // The driver is kept so that the second step can ask it which jobs it received.
    std::shared_ptr<TestPrinterDriver> driver = InstallTestPrinters(printers);
    // shown and afterPrint are declared before session and so outlive it, which keeps the
    // references held by its steps valid.
    TPRPrinter* shown = nullptr;
    int afterPrint = 0;
    ViewerSession session;
    session.Then([&] {
        shown = PreviewPrinter();
        Form1->PRReport1->AfterPrint = [&](TObject*) { ++afterPrint; };
        FindPreview()->Print->Click();
    });
    session.Then([&] {
        TPRStandardPreview& preview = *FindPreview();
        EXPECT_FALSE(Application().Terminated());
        EXPECT_EQ(PreviewPrinter(), shown);
        EXPECT_TRUE(shown->PreviewShown());
        EXPECT_EQ(shown->PreviewClient, preview.PRPreview);
        EXPECT_EQ(preview.PRPreview->ReportPrinter(), shown);
        EXPECT_EQ(shown->PrinterState, psComplete);
        EXPECT_EQ(StatusText(preview, 1), "Page 1 of 0");
        EXPECT_FALSE(HasProgressForm());
        EXPECT_TRUE(driver->Jobs().empty());
        EXPECT_EQ(afterPrint, GetParam().afterPrintCalls);
    });
    session.Then([] { FindPreview()->ExitClick(nullptr); });
    EXPECT_EQ(session.Run(), 0);
    EXPECT_TRUE(session.EndedByItself());
    EXPECT_EQ(session.StepsLeft(), 0u);
    EXPECT_TRUE(boxes_.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(OnAnyMachine, PrintBeforeLoad,
                         ::testing::Values(PrintCase{"WithPrinters", true, 1},
                                           PrintCase{"WithoutPrinters", false, 0}),
                         [](const ::testing::TestParamInfo<PrintCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder that exists as long as the object. The process id keeps test programs running side by
// side apart, and the counter shared by all instances separates folders within one process.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("pelagon-viewer-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

TEST_F(ViewerApp, SaveBeforeAnyLoadWritesAnEmptyReportThatLoadsAgain) {
    InstallTestPrinters({});
    // Declared before answers and session, so the folder is removed only after both are gone.
    TempDir dir;
    const std::string saved = dir.File("empty.PRP");
    // One answer per dialog, in the order they open: the save writes the path that the load then
    // picks. The titles checked at the end confirm that order.
    FileDialogAnswers answers({saved, saved});
    ViewerSession session;
    session.Then([&] { FindPreview()->SaveReport->Click(); });
    session.Then([&] {
        // A failed ASSERT leaves only this lambda, so the load click is skipped while the test
        // function itself carries on.
        ASSERT_TRUE(std::filesystem::exists(saved));
        EXPECT_EQ(std::filesystem::file_size(saved), 128u);
        FindPreview()->LoadReport->Click();
    });
    session.Then([&] {
        TPRStandardPreview& preview = *FindPreview();
        // This tells the loaded report from the one at start-up, as both have no pages and show
        // the same status text.
        EXPECT_TRUE(PreviewPrinter()->LoadedFromFile);
        EXPECT_EQ(PreviewPrinter()->PageTotal, 0);
        EXPECT_FALSE(preview.PRPreview->PageImage()->HasPage());
        EXPECT_EQ(StatusText(preview, 1), "Page 1 of 0");
        preview.ExitClick(nullptr);
    });
    EXPECT_EQ(session.Run(), 0);
    EXPECT_TRUE(session.EndedByItself());
    EXPECT_EQ(session.StepsLeft(), 0u);
    EXPECT_TRUE(boxes_.texts.empty());
    EXPECT_EQ(answers.titles, (std::vector<std::string>{"Save report", "Load report"}));
}

TEST_F(ViewerApp, AnErrorOfAHandlerIsShownAndThePreviewStaysOpen) {
    InstallTestPrinters({});
    TempDir dir;
    const std::string damaged = dir.File("damaged.PRP");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the viewer opens it. Its content is 300 letters x, not a recorded report.
    std::ofstream(damaged, std::ios::binary) << std::string(300, 'x');
    FileDialogAnswers answers({damaged});
    ViewerSession session;
    session.Then([&] {
        // Guarded as the platform guards a click that comes from Qt.
        Guarded([] { FindPreview()->LoadReport->Click(); });
    });
    session.Then([&] {
        ASSERT_NE(FindPreview(), nullptr);
        // Exactly one box is expected, so an error reported twice fails as well; its wording is
        // left open.
        EXPECT_EQ(boxes_.texts.size(), 1u);
        EXPECT_TRUE(PreviewPrinter()->PreviewShown());
        FindPreview()->ExitClick(nullptr);
    });
    EXPECT_EQ(session.Run(), 0);
    EXPECT_TRUE(session.EndedByItself());
    EXPECT_EQ(session.StepsLeft(), 0u);
}

}  // namespace

}  // namespace pelagon::test
