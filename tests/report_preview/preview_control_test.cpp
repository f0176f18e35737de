/*
 * Checks the preview control with a recorded report: zoom and fit modes, centring, page choice,
 * binding to a printer, and the messages that announce pages and progress. Binding ties the two
 * objects both ways, so either may be destroyed first and the other must let go. The fixture
 * starts with a three-page printer and an unbound control; a test binds them itself. The expected
 * image sizes follow from the page size times the zoom, rounded, plus 4 for frame and shadow.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/messages/messages.h"
#include "report_preview/pr_preview.h"
#include "report_preview/preview_image.h"
#include "report_printer/pr_printer.h"
#include "test_support.h"

namespace pelagon {
namespace {

// A4 portrait at 96 pixels per inch: 794 x 1123 page pixels.
class PreviewControl : public testing::Test {
protected:
    void SetUp() override {
        printer_ = RecordedPrinter(3);
        // The pixel figures in the tests rest on A4: 2100 tenths of a millimetre at 96 per inch
        // are 793.7, so 794, and 2970 give 1122.5, so 1123.
        ASSERT_EQ(printer_->PageWidthTenthsMm(), 2100);
        ASSERT_EQ(printer_->PageLengthTenthsMm(), 2970);
        preview_ = std::make_unique<TPRPreview>(nullptr);
    }
    void TearDown() override {
        // The control goes first so that it unbinds from a printer that still exists.
        preview_.reset();
        printer_.reset();
    }
    void Resize(int32_t width, int32_t height) {
        preview_->SetWidth(width);
        preview_->SetHeight(height);
    }
    TPRPreviewImage& Image() { return *preview_->PageImage(); }

    std::unique_ptr<TPRPrinter> printer_;
    std::unique_ptr<TPRPreview> preview_;
};

TEST_F(PreviewControl, SheetWithoutPrinterIsLetterAtOnePixelPerMillimetre) {
    struct Case {
        int32_t zoom;
        int32_t width;
        int32_t height;
    };
    // Letter is 216 x 279 mm, plus 4 gives 220 x 283. At 2 percent 4.32 and 5.58 round to 4 and 6,
    // giving 8 x 10.
    for (const Case& c : {Case{100, 220, 283}, Case{2, 8, 10}}) {
        SCOPED_TRACE(c.zoom);
        preview_->ChangeZoom(c.zoom);
        EXPECT_EQ(Image().Width(), c.width);
        EXPECT_EQ(Image().Height(), c.height);
    }
}

TEST_F(PreviewControl, ZoomsWithAPrinterFollowItsPagePixels) {
    preview_->BindPrinter(printer_.get());
    preview_->ChangeZoom(100);
    EXPECT_EQ(Image().Width(), 798);
    EXPECT_EQ(Image().Height(), 1127);

    Resize(644, 506);
    preview_->FitPageWidth();
    EXPECT_EQ(preview_->Zoom(), 73);
    EXPECT_EQ(preview_->ZoomMode(), pzPageWidth);

    preview_->FitWholePage();
    // The height is the tighter side: 506 / 1123 * 95 = 42.8, rounded to 43.
    EXPECT_EQ(preview_->Zoom(), 43);
    EXPECT_EQ(preview_->ZoomMode(), pzWholePage);
    // 341 + 4 and 483 + 4 pixels; the remaining 299 and 19 are halved and cut to 149 and 9.
    EXPECT_EQ(Image().Width(), 345);
    EXPECT_EQ(Image().Height(), 487);
    EXPECT_EQ(Image().Left(), 149);
    EXPECT_EQ(Image().Top(), 9);
}

TEST_F(PreviewControl, ZoomOutsideTheRangeChangesNothing) {
    preview_->BindPrinter(printer_.get());
    Resize(644, 506);
    preview_->FitWholePage();
    // 1 and 2001 lie just outside the accepted range of 2 to 2000. A refused zoom does not leave
    // the fit mode either; an accepted one sets pzFixed.
    for (int32_t refused : {1, 2001, 0, -5}) {
        SCOPED_TRACE(refused);
        preview_->ChangeZoom(refused);
        EXPECT_EQ(preview_->Zoom(), 43);
        EXPECT_EQ(preview_->ZoomMode(), pzWholePage);
        EXPECT_EQ(Image().Width(), 345);
    }
    preview_->ChangeZoom(2);
    EXPECT_EQ(preview_->Zoom(), 2);
    preview_->ChangeZoom(2000);
    EXPECT_EQ(preview_->Zoom(), 2000);
    EXPECT_EQ(preview_->ZoomMode(), pzFixed);
}

TEST_F(PreviewControl, ControlOfNoSizeKeepsTheZoomButTakesTheMode) {
    preview_->BindPrinter(printer_.get());
    preview_->ChangeZoom(100);
    Resize(0, 0);
    // With no room to fit into, only the mode is taken; the zoom and image size stay.
    preview_->FitWholePage();
    EXPECT_EQ(preview_->Zoom(), 100);
    EXPECT_EQ(preview_->ZoomMode(), pzWholePage);
    EXPECT_EQ(Image().Width(), 798);
    preview_->FitPageWidth();
    EXPECT_EQ(preview_->Zoom(), 100);
    EXPECT_EQ(preview_->ZoomMode(), pzPageWidth);
}

TEST_F(PreviewControl, PageWithoutExtentKeepsTheZoom) {
    // Factors of 0 give a page of no pixels: the fits would divide by zero.
    printer_->HorzFactor = 0;
    printer_->VertFactor = 0;
    ASSERT_EQ(printer_->HorzPixels(printer_->PageWidthTenthsMm()), 0);
    preview_->BindPrinter(printer_.get());
    preview_->ChangeZoom(80);
    Resize(644, 506);
    preview_->FitWholePage();
    EXPECT_EQ(preview_->Zoom(), 80);
    preview_->FitPageWidth();
    EXPECT_EQ(preview_->Zoom(), 80);
    EXPECT_EQ(preview_->ZoomMode(), pzPageWidth);
}

TEST_F(PreviewControl, ResizeRefitsInFitModesAndRecentresWhenFixed) {
    preview_->BindPrinter(printer_.get());
    Resize(644, 506);
    preview_->FitWholePage();
    Resize(644 * 2, 506 * 2);
    EXPECT_EQ(preview_->Zoom(), 86);  // nearest(1012 / 1123 * 95)
    EXPECT_EQ(preview_->ZoomMode(), pzWholePage);

    // ChangeZoom leaves the fit mode, so the next resize only moves the image.
    preview_->ChangeZoom(43);
    Resize(1000, 800);
    EXPECT_EQ(preview_->Zoom(), 43);
    EXPECT_EQ(Image().Left(), (1000 - 345) / 2);
    EXPECT_EQ(Image().Top(), (800 - 487) / 2);
}

TEST_F(PreviewControl, ShowPageRefusesPagesTheReportDoesNotHave) {
    preview_->ShowPage(2);  // no printer
    EXPECT_EQ(preview_->PageNumber(), 1);
    preview_->BindPrinter(printer_.get());
    ASSERT_TRUE(Image().HasPage());
    // The report has 3 pages, so 4 is the first one missing; a refusal leaves the picture of page
    // 1 in place.
    for (int32_t refused : {0, -1, 4}) {
        preview_->ShowPage(refused);
        EXPECT_EQ(preview_->PageNumber(), 1);
        EXPECT_EQ(Image().ShownPage(), 1);
    }
    preview_->ShowPage(3);
    EXPECT_EQ(preview_->PageNumber(), 3);
    EXPECT_EQ(Image().ShownPage(), 3);
    EXPECT_TRUE(Image().HasPage());
}

TEST_F(PreviewControl, BindingMakesTheControlTheClientAndUnbindingLetsGo) {
    int afterPreview = 0;
    // Counts unbindings in a local, so the last one has to happen inside the test body and not in
    // TearDown.
    printer_->AfterPreviewHandler = [&](TObject*) { ++afterPreview; };
    preview_->BindPrinter(printer_.get());
    EXPECT_EQ(printer_->PreviewClient, preview_.get());
    EXPECT_TRUE(printer_->PreviewShown());
    // Binding the same printer again unbinds it first.
    preview_->BindPrinter(printer_.get());
    EXPECT_EQ(afterPreview, 1);
    EXPECT_TRUE(printer_->PreviewShown());

    preview_.reset();  // destroying the control unbinds it
    EXPECT_EQ(printer_->PreviewClient, nullptr);
    EXPECT_FALSE(printer_->PreviewShown());
    EXPECT_EQ(afterPreview, 2);
}

TEST_F(PreviewControl, FailingAfterPreviewCallbackStillMovesTheBinding) {
    auto other = RecordedPrinter(1);
    printer_->AfterPreviewHandler = [](TObject*) { throw Exception("after preview failed"); };
    preview_->BindPrinter(printer_.get());
    // The exception reaches the caller, yet the old printer is released and the new one fully
    // bound by then.
    EXPECT_THROW(preview_->BindPrinter(other.get()), Exception);
    EXPECT_EQ(printer_->PreviewClient, nullptr);
    EXPECT_FALSE(printer_->PreviewShown());
    EXPECT_EQ(preview_->ReportPrinter(), other.get());
    EXPECT_EQ(other->PreviewClient, preview_.get());
    EXPECT_TRUE(Image().HasPage());
    printer_.reset();  // the old printer goes without touching the control
    EXPECT_EQ(preview_->ReportPrinter(), other.get());
    // other is local and would go before TearDown destroys the control, so the control is released
    // here.
    preview_.reset();
}

TEST_F(PreviewControl, DestroyingTheControlShowsAFailingAfterPreviewCallbackInstead) {
    printer_->AfterPreviewHandler = [](TObject*) { throw Exception("after preview failed"); };
    preview_->BindPrinter(printer_.get());
    TakeShownMessages();
    preview_.reset();  // an exception out of the destructor would end the program
    EXPECT_EQ(TakeShownMessages(), std::vector<std::string>{"after preview failed"});
    EXPECT_EQ(printer_->PreviewClient, nullptr);
    EXPECT_FALSE(printer_->PreviewShown());
}

TEST_F(PreviewControl, DestroyedPrinterLeavesTheControlUnbound) {
    preview_->BindPrinter(printer_.get());
    printer_.reset();
    // Both the control and its image held a pointer to the printer; neither may keep it.
    EXPECT_EQ(preview_->ReportPrinter(), nullptr);
    EXPECT_FALSE(preview_->PageImage()->HasPage());
    EXPECT_EQ(preview_->PageImage()->ReportPrinter, nullptr);
}

TEST_F(PreviewControl, MessagesCarryTheirValueInTheLow16Bits) {
    std::vector<int32_t> available;
    std::vector<int32_t> progress;
    preview_->OnPageAvailable = [&](TObject* sender, int32_t n) {
        EXPECT_EQ(sender, preview_.get());
        available.push_back(n);
    };
    preview_->OnProgressUpdate = [&](TObject*, int32_t p) { progress.push_back(p); };
    // Posted before any printer is bound: nothing is refreshed, the event still runs.
    SendMessageA(preview_->Handle(), PRM_PAGE_AVAILABLE, 65537, 0);
    SendMessageA(preview_->Handle(), PRM_PAGE_AVAILABLE, 65536, 0);
    SendMessageA(preview_->Handle(), PRM_PROGRESS, 65536 + 42, 0);
    // 65537 is 65536 + 1 and leaves 1, 65536 leaves 0; the higher bits are ignored.
    EXPECT_EQ(available, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(progress, (std::vector<int32_t>{42}));
}

TEST_F(PreviewControl, FirstPageAvailableSwitchesToPageWidthOnce) {
    // A printer that is recording: page 1 is not stored until page 2 begins.
    auto recording = TPRPrinter::CreatePRPrinter();
    recording->WritePaperSize(A4);
    recording->StartDocument();
    recording->BeginNextPage();
    preview_->BindPrinter(recording.get());
    Resize(644, 506);
    EXPECT_FALSE(Image().HasPage());
    EXPECT_EQ(preview_->ZoomMode(), pzFixed);

    recording->BeginNextPage();  // page 1 is finished and posted
    // Sent by hand, because the posted message would wait for the message loop, which the test
    // does not run.
    SendMessageA(preview_->Handle(), PRM_PAGE_AVAILABLE, 1, 0);
    EXPECT_TRUE(Image().HasPage());
    EXPECT_EQ(preview_->ZoomMode(), pzPageWidth);
    EXPECT_EQ(preview_->Zoom(), 73);

    // A zoom chosen after the first page must survive a repeated announcement.
    preview_->ChangeZoom(100);
    SendMessageA(preview_->Handle(), PRM_PAGE_AVAILABLE, 1, 0);
    EXPECT_EQ(preview_->ZoomMode(), pzFixed);  // the page is there: nothing refreshed
    recording->FinishDocument();
    // Unbound before recording, a local, is destroyed ahead of the control.
    preview_->BindPrinter(nullptr);
}

}  // namespace
}  // namespace pelagon
