/*
 * Drives a TPRStandardPreview through its click and key handlers and reads the results from its
 * status bar, page image and printer. Most tests call Open with a recorded printer, then queue an
 * answer for the next file dialog before the click that asks for one. The fixture owns both
 * printer and window, and tests that close or free either one must leave the pointers fit for
 * TearDown. The later tests cover work that overlaps: notifications after a close, a damaged page,
 * and commands during which the message queue runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/app/application.h"
#include "platform/forms/file_dialogs.h"
#include "platform/forms/status_bar.h"
#include "platform/forms/tool_bar.h"
#include "platform/metafile/metafile.h"
#include "platform/printers/test_printer_driver.h"
#include "report_preview/pr_preview.h"
#include "report_preview/preview_image.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"
#include "test_support.h"

namespace pelagon {
namespace {

// Reads in binary mode so that files compare byte for byte. A file that cannot be opened gives an
// empty string, so two missing files would compare equal; the save test therefore checks that both
// exist first.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PreviewWindow : public testing::Test {
protected:
    // Takes over the printer, while the window gets only a raw pointer to it. The printer must
    // therefore outlive the window or be unbound from it first.
    void Open(std::unique_ptr<TPRPrinter> printer) {
        printer_ = std::move(printer);
        window_ = new TPRStandardPreview(nullptr, printer_.get());
        window_->ShowWithStatus();
    }
    // The window goes before the printer it points to. Deleting a null window_ does nothing, which
    // serves the tests that clear it. Messages and unused dialog answers are program-wide, so they
    // are dropped here to keep them out of the next test.
    void TearDown() override {
        delete window_;
        printer_.reset();
        TakeShownMessages();
        ForgetFileDialogAnswers();
    }
    std::string PageText() { return window_->StatusBar->Panels(1).Text(); }
    std::string ProgressText() { return window_->StatusBar->Panels(0).Text(); }
    // Calls the form's handler directly, without Qt, so no focused widget sees the key as well.
    void Key(uint16_t key, TShiftState shift) { window_->FormKeyDown(window_, key, shift); }

    std::unique_ptr<TPRPrinter> printer_;
    TPRStandardPreview* window_ = nullptr;
};

TEST_F(PreviewWindow, StartsMaximisedWithItsTextsAndStates) {
    Open(RecordedPrinter(0));
    EXPECT_EQ(window_->Caption(), "Visualizar");
    EXPECT_EQ(window_->WindowState(), wsMaximized);
    EXPECT_TRUE(window_->ZoomToWidth->Down());
    EXPECT_EQ(ProgressText(), "0%");
    // The page number starts at 1 even when the report has no pages.
    EXPECT_EQ(PageText(), "Page 1 of 0");
    EXPECT_TRUE(window_->Print->Enabled());  // the printer was complete already
    EXPECT_FALSE(window_->PrintSetup->Visible());
    EXPECT_EQ(window_->ZoomFit->Hint(), "Zoom até ajuste");
    EXPECT_EQ(window_->SaveReport->ImageIndex(), 10);
    EXPECT_EQ(window_->LoadReport->ImageIndex(), 9);
}

TEST_F(PreviewWindow, StartUpRoadRecordsAnEmptyReportIntoTheOpenWindow) {
    // The viewer's start: the window opens on an idle printer, which then
    // records a report of no pages and posts its one page-available message.
    Open(TPRPrinter::CreatePRPrinter());
    EXPECT_FALSE(window_->Print->Enabled());
    EXPECT_EQ(PageText(), "Page 1 of 0");
    EXPECT_EQ(window_->PRPreview->ZoomMode(), pzFixed);
    printer_->StartDocument();
    printer_->FinishDocument();
    // The posted message waits in the queue until this call handles it; the zoom mode then goes
    // from pzFixed to pzPageWidth although there is no page to draw.
    Application().ProcessMessages();
    EXPECT_TRUE(window_->Print->Enabled());
    EXPECT_TRUE(window_->PrintSetup->Enabled());
    EXPECT_FALSE(window_->PrintSetup->Visible());
    EXPECT_EQ(PageText(), "Page 1 of 0");
    EXPECT_EQ(ProgressText(), "0%");
    EXPECT_EQ(window_->PRPreview->ZoomMode(), pzPageWidth);
    EXPECT_FALSE(window_->PRPreview->PageImage()->HasPage());
}

TEST_F(PreviewWindow, DocumentTitleBecomesTheCaption) {
    auto printer = RecordedPrinter(1);
    printer->DocumentTitle = "Vendas de março";
    Open(std::move(printer));
    EXPECT_EQ(window_->Caption(), "Vendas de março");
}

TEST_F(PreviewWindow, KeysMovePagesAndWriteTheStatus) {
    Open(RecordedPrinter(12));
    struct Step {
        uint16_t key;
        TShiftState shift;
        const char* status;
    };
    // The steps build on each other, so their order matters: from page 1 the expected pages run 2,
    // 12, 12, 11, 1, 1, 12, 1, 2, 2. Ctrl alone jumps to the end of the report, but Ctrl with
    // Shift moves by one page.
    const Step steps[] = {
        {34, {}, "Page 2 of 12"},                  // Page Down
        {34, {ssCtrl}, "Page 12 of 12"},           // Ctrl + Page Down
        {34, {}, "Page 12 of 12"},                 // past the last page
        {33, {ssCtrl, ssShift}, "Page 11 of 12"},  // Ctrl + Shift + Page Up: back one
        {33, {ssCtrl}, "Page 1 of 12"},            // Ctrl + Page Up
        {33, {}, "Page 1 of 12"},                  // before the first page
        {35, {ssCtrl}, "Page 12 of 12"},           // Ctrl + End
        {36, {ssShift}, "Page 1 of 12"},           // Shift + Home
        {34, {ssAlt}, "Page 2 of 12"},             // Alt + Page Down: one page
        {65, {ssCtrl}, "Page 2 of 12"},            // not a preview key
    };
    for (const Step& step : steps) {
        Key(step.key, step.shift);
        EXPECT_EQ(PageText(), step.status) << "key " << step.key;
        // The image must follow the page number on each step, also where the key changes nothing.
        EXPECT_EQ(window_->PRPreview->PageImage()->ShownPage(), window_->PRPreview->PageNumber());
    }
}

TEST_F(PreviewWindow, PageKeyAsQtDeliversItShowsTheNextPageFromItsTop) {
    Open(RecordedPrinter(3));
    window_->ZoomToWidthClick(window_);
    // Unless the page is taller than the view there is nothing to scroll, and the position check
    // at the end would prove nothing.
    ASSERT_GT(window_->PRPreview->PageImage()->Height(), window_->PRPreview->ClientHeight());
    Application().ProcessMessages();
    // To the window's Qt window, as the system hands it over: the form sees it
    // first and the focused widget after it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(window_->Widget()->windowHandle(), &press);
    Application().ProcessMessages();
    EXPECT_EQ(PageText(), "Page 2 of 3");
    // The focused widget gets the same Page Down after the form, so without care it could scroll
    // the new page down from its top.
    EXPECT_EQ(window_->PRPreview->VertScrollBar()->Position(), 0);
}

TEST_F(PreviewWindow, ProgressPanelSequence) {
    Open(RecordedPrinter(1));
    // Each value is judged against the text left by the one before it. Going from 5 to 7 keeps
    // "5%", going on to 12 writes "12%", and 100 clears the panel. The small values 0 and 3 show
    // no text.
    const std::pair<int32_t, const char*> sequence[] = {{0, ""},   {3, ""},     {5, "5%"},
                                                        {7, "5%"}, {12, "12%"}, {100, ""}};
    for (const auto& [value, text] : sequence) {
        window_->PRPreviewProgressUpdate(window_->PRPreview, value);
        EXPECT_EQ(ProgressText(), text) << value;
    }
}

TEST_F(PreviewWindow, LoadOfMissingFileOnlyShowsTheMessage) {
    Open(RecordedPrinter(4));
    // Moves off page 1 first, so that a failed load which reset the page would be noticed.
    Key(34, {});
    AnswerNextFileDialog(TestFolder("missing") + "/nothing.PRP");
    window_->LoadClick(window_);
    EXPECT_EQ(TakeShownMessages(), std::vector<std::string>{"File does not exist"});
    EXPECT_EQ(PageText(), "Page 2 of 4");
    EXPECT_EQ(printer_->PageTotal, 4);
    EXPECT_FALSE(printer_->LoadedFromFile);
}

TEST_F(PreviewWindow, LoadWhileAnotherReportIsShownDrawsItsFirstPage) {
    const std::string file = TestFolder("load") + "/seven.PRP";
    // Page 1 has a single black square in both reports, so the blue ground is what makes its bytes
    // differ from the white one shown before.
    WriteReportFile(file, 7, true, RGB(0, 0, 255));
    Open(RecordedPrinter(2));
    ASSERT_TRUE(window_->PRPreview->PageImage()->HasPage());
    // A copy, since the load below replaces the page that these bytes come from.
    const std::vector<uint8_t> before = window_->PRPreview->PageImage()->PageMetafile()->Bytes();

    AnswerNextFileDialog(file);
    window_->LoadClick(window_);
    EXPECT_TRUE(TakeShownMessages().empty());
    EXPECT_EQ(PageText(), "Page 1 of 7");
    const TPRPreviewImage& image = *window_->PRPreview->PageImage();
    ASSERT_TRUE(image.HasPage());
    EXPECT_NE(image.PageMetafile()->Bytes(), before);  // page 1 of the new report
    EXPECT_TRUE(window_->Print->Enabled());
    // A report loaded from a file can be printed, but its printer setup is switched off.
    EXPECT_FALSE(window_->PrintSetup->Enabled());
}

TEST_F(PreviewWindow, CancelledLoadChangesNothing) {
    Open(RecordedPrinter(3));
    CancelNextFileDialog();
    window_->LoadClick(window_);
    EXPECT_TRUE(TakeShownMessages().empty());
    EXPECT_EQ(PageText(), "Page 1 of 3");
    EXPECT_FALSE(printer_->LoadedFromFile);
}

TEST_F(PreviewWindow, SaveAddsTheExtensionAndReplacesExistingFiles) {
    const std::string folder = TestFolder("save");
    Open(RecordedPrinter(3));
    // A name without an extension gets ".PRP" added.
    AnswerNextFileDialog(folder + "/named");
    window_->SaveClick(window_);
    EXPECT_TRUE(std::filesystem::exists(folder + "/named.PRP"));

    // The lower-case extension counts as present: the name stays as typed and no second extension
    // follows it.
    AnswerNextFileDialog(folder + "/typed.prp");
    window_->SaveClick(window_);
    EXPECT_TRUE(std::filesystem::exists(folder + "/typed.prp"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/typed.prp.PRP"));
    EXPECT_EQ(FileBytes(folder + "/named.PRP"), FileBytes(folder + "/typed.prp"));
    EXPECT_TRUE(TakeShownMessages().empty());  // no question before replacing

    // A filter index with no export filter behind it saves nothing.
    AnswerNextFileDialog(folder + "/exported", 3);
    window_->SaveClick(window_);
    EXPECT_FALSE(std::filesystem::exists(folder + "/exported.PRP"));
}

TEST_F(PreviewWindow, SaveOverTheLoadedFileKeepsItWhole) {
    const std::string file = TestFolder("over") + "/report.PRP";
    WriteReportFile(file, 5);
    const std::string original = FileBytes(file);
    Open(RecordedPrinter(1));
    AnswerNextFileDialog(file);
    window_->LoadClick(window_);
    ASSERT_EQ(PageText(), "Page 1 of 5");

    // The target is the very file that the loaded report came from, so its contents must not be
    // lost before they have been written out again.
    AnswerNextFileDialog(file);
    window_->SaveClick(window_);
    EXPECT_EQ(FileBytes(file), original);
    // The loaded pages still read after their file was replaced.
    Key(35, {});
    EXPECT_EQ(PageText(), "Page 5 of 5");
    EXPECT_TRUE(window_->PRPreview->PageImage()->HasPage());
}

TEST_F(PreviewWindow, NotificationsAfterCloseLeaveThePrinterAlone) {
    Open(RecordedPrinter(2));
    // Starts as caNone, so caFree can only have come from the handler.
    TCloseAction action = caNone;
    window_->FormClose(window_, action);
    EXPECT_EQ(action, caFree);
    ASSERT_TRUE(window_->ClosingNotified());
    // The master would free the printer now; the window must not reach for it.
    window_->PRPreview->BindPrinter(nullptr);
    printer_.reset();
    // Called directly, as a late notification would arrive. The printer is already destroyed, so
    // any use of it here would touch freed memory.
    window_->PRPreviewPageAvailable(window_->PRPreview, 1);
    window_->PRPreviewProgressUpdate(window_->PRPreview, 50);
    // A handled value of 50 would have changed the panel; "0%" is still the text from the opening.
    EXPECT_EQ(ProgressText(), "0%");
    // Keys and clicks still queued leave the gone printer alone too.
    Key(35, {});
    window_->PrintClick(window_);
    window_->SaveClick(window_);
}

TEST_F(PreviewWindow, PageThatFailsToLoadShowsTheErrorAndTheWindowGoesOn) {
    // A loaded file whose last page is cut short: reading it raises.
    const std::string file = TestFolder("damaged") + "/cut.PRP";
    WriteReportFile(file, 3);
    // The size is taken while the file is whole, and the cut comes only after the load. The damage
    // shows because pages are read from the file when they are turned to; pages 1 and 2 lie before
    // the last 200 bytes and still read.
    const auto size = std::filesystem::file_size(file);
    Open(RecordedPrinter(1));
    AnswerNextFileDialog(file);
    window_->LoadClick(window_);
    ASSERT_EQ(PageText(), "Page 1 of 3");
    std::filesystem::resize_file(file, size - 200);

    // The error goes on to the application's guard, which shows it.
    EXPECT_ANY_THROW(window_->LastPageClick(window_));
    // The failed turn leaves the number at the old page, yet the image is emptied, so number and
    // picture disagree until the next successful load.
    EXPECT_EQ(window_->PRPreview->PageNumber(), 1);
    EXPECT_EQ(PageText(), "Page 1 of 3");
    EXPECT_FALSE(window_->PRPreview->PageImage()->HasPage());
    // The window still answers, the page it names included.
    Key(36, {});
    // Home asks for page 1, which is already the current number. The page must be read again all
    // the same, because the image holds nothing.
    EXPECT_EQ(window_->PRPreview->PageImage()->ShownPage(), 1);
    EXPECT_TRUE(window_->PRPreview->PageImage()->HasPage());
    Key(34, {});
    EXPECT_EQ(PageText(), "Page 2 of 3");
    EXPECT_TRUE(window_->PRPreview->PageImage()->HasPage());
}

TEST_F(PreviewWindow, DialogsAskWithTheirTitlesFiltersAndExtension) {
    Open(RecordedPrinter(1));
    struct Case {
        std::function<void(TPRStandardPreview&)> click;
        TFileDialogKind kind;
        const char* title;
        const char* filter;
        const char* defaultExt;
    };
    const Case cases[] = {
        {[](TPRStandardPreview& w) { w.LoadClick(&w); }, TFileDialogKind::Open, "Load report",
         "Prepared report file (*.PRP)|*.PRP", ""},
        {[](TPRStandardPreview& w) { w.SaveClick(&w); }, TFileDialogKind::Save, "Save report",
         "Prepared report file(*.PRP)|*.PRP", "PRP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Cancelling ends the click right after the request is recorded, so no file is read or
        // written.
        CancelNextFileDialog();
        c.click(*window_);
        const TFileDialogRequest asked = LastFileDialogRequest();
        EXPECT_EQ(asked.Kind, c.kind);
        EXPECT_EQ(asked.Title, c.title);
        EXPECT_EQ(asked.Filter, c.filter);
        EXPECT_EQ(asked.DefaultExt, c.defaultExt);
        EXPECT_EQ(asked.FilterIndex, 1);
    }
}

// Runs an action when its posted message is handled: what the user does while
// a long command lets the application handle messages.
class UserDuringPump : public TWinControl {
public:
    explicit UserDuringPump(std::function<void()> action)
        : TWinControl(nullptr), action_(std::move(action)) {}
    // Does not look at the message, so whatever reaches this control runs the action.
    void Dispatch(TMessage& /*message*/) override { action_(); }
    // Posted rather than sent: the action waits in the queue until some other code handles
    // messages.
    void Post() { PostMessageA(Handle(), WM_USER + 100, 0, 0); }

private:
    std::function<void()> action_;
};

TEST_F(PreviewWindow, PrintRunRefusesASecondRunAndClosesOnlyAfterIt) {
    const std::string file = TestFolder("print") + "/three.PRP";
    WriteReportFile(file, 3);
    Open(RecordedPrinter(1));
    AnswerNextFileDialog(file);
    window_->LoadClick(window_);
    // A reference, so the later checks see new jobs as they are added. The count before is kept
    // because the printer is shared by the whole program and earlier jobs may still be listed.
    const auto& jobs = TestPrinters().Jobs();
    const size_t before = jobs.size();

    window_->PrintClick(window_);
    ASSERT_EQ(jobs.size(), before + 1);
    EXPECT_EQ(jobs.back().Pages.size(), 3u);
    EXPECT_TRUE(jobs.back().Ended);

    // Print and close again while the run handles its messages: the printer
    // must not be freed under its own run.
    bool closedInsideTheRun = true;
    UserDuringPump user([&] {
        window_->PrintClick(window_);
        window_->ExitClick(window_);
        // The flag starts as true, so finding it false afterwards proves both that this action ran
        // and that the window was still open inside the run.
        closedInsideTheRun = window_->ClosingNotified();
    });
    // Must come before the click: the message then lies ready when the run handles the queue, and
    // the action runs in the middle of printing.
    user.Post();
    window_->PrintClick(window_);
    // One job from the first click and one from the second; the click made inside the run adds
    // none.
    EXPECT_EQ(jobs.size(), before + 2) << "no second run inside the first";
    EXPECT_TRUE(jobs.back().Aborted) << "the close cancels the run";
    EXPECT_FALSE(closedInsideTheRun);
    EXPECT_TRUE(window_->ClosingNotified()) << "the window closes once the run is over";
}

TEST_F(PreviewWindow, ZoomCommandWhoseMessagesFreeTheWindowStopsThere) {
    using Click = std::function<void(TPRStandardPreview&)>;
    for (const Click& zoom : {Click([](TPRStandardPreview& w) { w.ZoomToFitClick(&w); }),
                              Click([](TPRStandardPreview& w) { w.ZoomTo100Click(&w); }),
                              Click([](TPRStandardPreview& w) { w.ZoomToWidthClick(&w); })}) {
        // Each round needs a new window and printer, since the round before ended with its window
        // freed.
        Open(RecordedPrinter(2));
        // A close already on its way: the window is freed inside the command.
        window_->Release();
        zoom(*window_);
        // The command has already freed the window, so the pointer is cleared to keep TearDown
        // from deleting it a second time.
        window_ = nullptr;
        // The printer outlives the window and must no longer point to it.
        EXPECT_EQ(printer_->PreviewClient, nullptr);
    }
}

}  // namespace
}  // namespace pelagon
