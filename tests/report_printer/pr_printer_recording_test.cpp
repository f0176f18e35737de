/*
 * Records documents page by page and reads them back, including the print job made alongside when
 * the target is the printer. A document runs from StartDocument through one BeginNextPage per
 * page, with drawing on ReadPageCanvas, to FinishDocument or AbortDocument. Beginning a page
 * stores and publishes the one before it, so a page can be fetched only after the next one begins
 * or the document ends. The pages lie in one stream behind a 128-byte header that carries the page
 * count and the compression flag.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "page_store/page_list.h"
#include "page_store/pr_stream.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "report_printer/pr_printer.h"
#include "report_printer_fixture.h"

namespace pelagon {
namespace {

using testing::GenerousPrinter;
using testing::MessageLog;
using testing::PumpMessages;

// Reduces the log to the published page counts in order of arrival, leaving out progress and other
// messages. Posted messages must be pumped first, or the result is empty.
std::vector<uint64_t> PageCounts(const MessageLog& log) {
    std::vector<uint64_t> counts;
    for (const auto& m : log.Messages) {
        if (m.Msg == PRM_PAGE_AVAILABLE) {
            counts.push_back(m.WParam);
        }
    }
    return counts;
}

TEST(PageRecording, AnEmptyDocumentIsTheHeaderAloneAndPublishesOnePage) {
    InstallTestPrinters({});
    MessageLog client;  // outlives the printer, whose destructor looks at it
    TPRPrinter printer;
    printer.PreviewClient = &client;
    printer.StartDocument();
    printer.FinishDocument();
    EXPECT_EQ(printer.PrinterState, psComplete);
    EXPECT_EQ(printer.PageTotal, 0);
    ASSERT_NE(printer.PageData, nullptr);
    EXPECT_EQ(printer.PageData->Size(), 128);
    // The page count is a 32-bit integer at byte 8 of the header.
    printer.PageData->SetPosition(8);
    EXPECT_EQ(printer.PageData->ReadInt32(), 0);
    PumpMessages();
    // The end of a document publishes at least 1, even though no page is stored and the header
    // says 0.
    EXPECT_EQ(PageCounts(client), (std::vector<uint64_t>{1}));
}

TEST(PageRecording, PagesArePublishedOneToNAndComeBackAsRecorded) {
    for (bool compressed : {false, true}) {
        InstallTestPrinters({});
        MessageLog client;  // outlives the printer, whose destructor looks at it
        TPRPrinter printer;
        printer.PreviewClient = &client;
        printer.SetCompressPages(compressed);
        printer.StartDocument();
        std::vector<std::vector<uint8_t>> recorded;
        for (int p = 1; p <= 4; ++p) {
            printer.BeginNextPage();
            if (p > 1) {
                // What the previous page became, as the page list stored it.
                recorded.push_back(printer.FetchPage(p - 1)->Bytes());
            }
            EXPECT_EQ(printer.FetchPage(p), nullptr) << "the page under way is not stored yet";
            TCanvas& canvas = *printer.ReadPageCanvas();
            canvas.Brush().Color = RGB(0, 0, 255);
            // The rectangle moves with the page number, from x 10 to 50 on page 1 and from 40 to
            // 80 on page 4, so a page returned under the wrong number has different bytes.
            canvas.FillRect(Rect(10 * p, 10, 10 * p + 40, 50));
        }
        printer.FinishDocument();
        // The last page has no successor to store it; FinishDocument does that, so it can be
        // fetched only now.
        recorded.push_back(printer.FetchPage(4)->Bytes());
        PumpMessages();
        EXPECT_EQ(PageCounts(client), (std::vector<uint64_t>{1, 2, 3, 4})) << compressed;
        EXPECT_EQ(printer.Pages->StoredPages, 4);
        // Reading backwards shows that a page is found by its number and not by where the last
        // read left the stream.
        for (int p = 4; p >= 1; --p) {
            EXPECT_EQ(printer.FetchPage(p)->Bytes(), recorded[p - 1]) << p;
        }
        // Numbers outside 1 to the stored count give null, not an exception.
        EXPECT_EQ(printer.FetchPage(0), nullptr);
        EXPECT_EQ(printer.FetchPage(-1), nullptr);
        EXPECT_EQ(printer.FetchPage(5), nullptr);
        printer.PageData->SetPosition(8);
        EXPECT_EQ(printer.PageData->ReadInt32(), 4) << "the header holds the final count";
        printer.PageData->SetPosition(25);
        // 9 is neither of the two expected values, so a read that filled nothing would be noticed.
        uint8_t flag = 9;
        printer.PageData->ReadBuffer(&flag, 1);
        EXPECT_EQ(flag, compressed ? 1 : 0);
    }
}

// The page size expected for a paper at a screen resolution, which is tenths of a millimetre times
// pixels per inch over 254. A4 at 120 gives 2100 * 120 / 254 = 992.1, so 992, and 2970 * 120 / 254
// = 1403.1, so 1403.
struct PageSizeCase {
    int32_t pixelsPerInch;
    TPRPaperSize paper;
    int32_t width;
    int32_t height;
};

TEST(PageRecording, PagesAreThePaperSizeInScreenPixels) {
    const PageSizeCase cases[] = {
        {96, A4, 794, 1123}, {96, Letter, 816, 1056}, {120, A4, 992, 1403}};
    for (const auto& c : cases) {
        // The resolution must be set before StartDocument, which takes the factors from it.
        Screen().PixelsPerInch = c.pixelsPerInch;
        // A printer is needed here, since without one the write of Letter would be dropped and A4
        // would stay.
        InstallTestPrinters({GenerousPrinter()});
        TPRPrinter printer;
        printer.WritePaperSize(c.paper);
        printer.StartDocument();
        EXPECT_EQ(printer.HorzFactor, c.pixelsPerInch / 254.0L);
        printer.BeginNextPage();
        printer.FinishDocument();
        auto page = printer.FetchPage(1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Width(), c.width) << c.pixelsPerInch << " " << int(c.paper);
        EXPECT_EQ(page->Height(), c.height) << c.pixelsPerInch << " " << int(c.paper);
    }
    // The screen object is shared by the whole program, and the other tests count on 96.
    Screen().PixelsPerInch = 96;
}

TEST(PageRecording, ALongDocumentSpillsToATemporaryFileAndReadsBack) {
    InstallTestPrinters({});
    TPRPrinter printer;
    printer.StartDocument();
    for (int p = 1; p <= 300; ++p) {
        printer.BeginNextPage();
        TCanvas& canvas = *printer.ReadPageCanvas();
        // Twenty lines of text on each of 300 pages take the stream well past 100000 bytes, after
        // which it is no longer held in memory.
        for (int line = 0; line < 20; ++line) {
            canvas.TextOut(20, 20 + line * 16,
                           QStringLiteral("Line %1 of page %2").arg(line).arg(p));
        }
    }
    printer.FinishDocument();
    EXPECT_GT(printer.PageData->Size(), 100000);
    EXPECT_FALSE(printer.PageData->IsHeldInMemory());
    // A page from the middle and the last one are fetched through the temporary file, by the same
    // call as from memory.
    EXPECT_NE(printer.FetchPage(150), nullptr);
    EXPECT_NE(printer.FetchPage(300), nullptr);
}

TEST(PageRecording, MisuseRaisesThePrinterErrors) {
    InstallTestPrinters({});
    TPRPrinter printer;
    try {
        // No document has been started, so there is nothing to add a page to.
        printer.BeginNextPage();
        FAIL();
    } catch (const EPRError& e) {
        EXPECT_STREQ(e.what(), "Illegal call to NewPage");
    }
    printer.StartDocument();
    // The request is made only to show that StartDocument clears it before it checks the state and
    // refuses.
    printer.RequestCancel();
    try {
        printer.StartDocument();
        FAIL();
    } catch (const EPRError& e) {
        EXPECT_STREQ(e.what(), "PRPrinter not ready");
    }
    EXPECT_FALSE(printer.CancelRequested) << "the refused start still clears the request";
    EXPECT_EQ(printer.PrinterState, psRecording);
    printer.FinishDocument();
    // A completed document takes no further page; a new one has to be started first.
    EXPECT_THROW(printer.BeginNextPage(), EPRError);
    printer.FinishDocument();  // a second end changes nothing
    printer.AbortDocument();
    EXPECT_EQ(printer.PrinterState, psComplete);
}

TEST(PageRecording, AbortKeepsTheUnfinishedPageAndPublishesNothingMore) {
    InstallTestPrinters({});
    TPRPrinter printer;
    printer.StartDocument();
    for (int p = 1; p <= 3; ++p) {
        printer.BeginNextPage();
    }
    printer.AbortDocument();
    EXPECT_EQ(printer.PrinterState, psComplete);
    EXPECT_EQ(printer.Pages->StoredPages, 3);
    // Pages 1 and 2 were published when their successors began. Page 3 is stored by the abort but
    // not announced, so the published count stays one behind the stored one.
    EXPECT_EQ(printer.ReadyPageCount, 2);
    EXPECT_EQ(printer.RecordingPage, nullptr);
}

TEST(PageRecording, APrinterDestroyedMidPageFreesItsPicture) {
    InstallTestPrinters({});
    auto printer = std::make_unique<TPRPrinter>();
    printer->StartDocument();
    // Neither FinishDocument nor AbortDocument follows, so only the destructor can free the page
    // under way.
    printer->BeginNextPage();
    printer->ReadPageCanvas()->TextOut(10, 10, QStringLiteral("unfinished"));
    printer.reset();  // the sanitizer build reports a leak if the page survives
}

// The printer target: pages within the range become one print job.
struct RangeCase {
    // A 0 leaves that end of the range open: 0 to 0 prints all 7 pages, and 6 to 0 prints pages 6
    // and 7.
    int32_t first;
    int32_t last;
    // A range that ends before it starts, such as 5 to 3, opens no job at all, so no blank sheet
    // comes out.
    bool jobStarted;
    size_t jobPages;
};

TEST(PageRecording, ThePrintRangeDecidesTheJobsPages) {
    const RangeCase cases[] = {{3, 5, true, 3}, {5, 3, false, 0}, {0, 0, true, 7}, {6, 0, true, 2}};
    for (const auto& c : cases) {
        auto driver = InstallTestPrinters({GenerousPrinter()});
        MessageLog client;  // outlives the printer, whose destructor looks at it
        TPRPrinter printer;
        printer.PreviewClient = &client;
        int afterPrint = 0;
        printer.AfterPrintHandler = [&](TObject*) { ++afterPrint; };
        printer.WriteOutputTarget(otPrinter);
        // The range is set before StartDocument, as for this target the job is made while the
        // pages are recorded.
        printer.PrintFirstPage = c.first;
        printer.PrintLastPage = c.last;
        printer.DocumentTitle = "Range report";
        printer.StartDocument();
        for (int p = 1; p <= 7; ++p) {
            printer.BeginNextPage();
            printer.ReadPageCanvas()->TextOut(10, 10, QStringLiteral("page %1").arg(p));
        }
        printer.FinishDocument();
        // The handler runs once per document, also when the range left no job to print.
        EXPECT_EQ(afterPrint, 1);
        ASSERT_EQ(driver->Jobs().size(), c.jobStarted ? 1u : 0u) << c.first << ".." << c.last;
        if (c.jobStarted) {
            const auto& job = driver->Jobs().front();
            EXPECT_EQ(job.Title, "Range report");
            EXPECT_EQ(job.Pages.size(), c.jobPages) << c.first << ".." << c.last;
            EXPECT_TRUE(job.Ended);
        }
        PumpMessages();
        // The range limits only the job. All 7 pages are still recorded and published for the
        // preview.
        EXPECT_EQ(PageCounts(client).back(), 7u);
    }
}

TEST(PageRecording, ThePrinterTargetDrawsAtThePrintersResolution) {
    auto script = GenerousPrinter();
    // Different resolutions for the two axes make a mix-up of them visible in the factors.
    script.DpiX = 300;
    script.DpiY = 600;
    auto driver = InstallTestPrinters({script});
    TPRPrinter printer;
    printer.WriteOutputTarget(otPrinter);
    printer.StartDocument();
    // For the printer target the factors come from the driver's resolution and not from the
    // screen's.
    EXPECT_EQ(printer.HorzFactor, 300 / 254.0L);
    EXPECT_EQ(printer.VertFactor, 600 / 254.0L);
    printer.BeginNextPage();
    printer.AbortDocument();
    ASSERT_EQ(driver->Jobs().size(), 1u);
    // Aborting the document also aborts the driver's job, which was already open at that point.
    EXPECT_TRUE(driver->Jobs().front().Aborted);
}

}  // namespace
}  // namespace pelagon

namespace pelagon {
namespace {

TEST(PageRecording, AFetchedPagePlaysBackAsItWasDrawn) {
    InstallTestPrinters({});
    TPRPrinter printer;
    printer.StartDocument();
    printer.BeginNextPage();
    TCanvas& canvas = *printer.ReadPageCanvas();
    canvas.Brush().Color = RGB(0, 0, 255);
    // Tenths of a millimetre from the sheet's corner, in screen pixels.
    canvas.FillRect(Rect(printer.HorzPixelPos(500), printer.VertPixelPos(1000),
                         printer.HorzPixelPos(1000), printer.VertPixelPos(1500)));
    printer.FinishDocument();
    auto page = printer.FetchPage(1);
    ASSERT_NE(page, nullptr);
    // The image has the page's own size, so StretchDraw maps one to one and the positions used for
    // drawing can be looked up directly.
    QImage image(page->Width(), page->Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        TCanvas target(&painter);
        target.StretchDraw(Rect(0, 0, image.width(), image.height()), page.get());
    }
    // At 96 pixels per inch the fill starts at 189, 378 (500 and 1000 tenths). The inside point is
    // at 283, 472, and the outside one at x 151 lies left of the fill.
    const QPoint inside(printer.HorzPixelPos(750), printer.VertPixelPos(1250));
    const QPoint edge(printer.HorzPixelPos(500), printer.VertPixelPos(1000));
    const QPoint outside(printer.HorzPixelPos(400), printer.VertPixelPos(1250));
    EXPECT_EQ(image.pixel(inside), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(edge), qRgb(0, 0, 255)) << "the top-left corner is part of the fill";
    EXPECT_EQ(image.pixel(outside), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace pelagon
