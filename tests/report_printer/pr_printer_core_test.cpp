/*
 * Checks the printer object apart from page contents: unit conversion, page extents, printer
 * choice, notifications, discarding and destruction. Scripted printers go in before the TPRPrinter
 * is built, because its construction already reads the driver's margins. The tests then drive the
 * object through its public calls and read the outcome from its fields, from handlers, or from a
 * MessageLog standing in as preview client or master report. Posted messages reach such a log only
 * when PumpMessages runs, while sent ones are there as soon as the call returns.
 */
#include <gtest/gtest.h>

#include "page_store/page_list.h"
#include "platform/forms/message_box.h"
#include "report_preview/pr_preview.h"
#include "report_printer/pr_printer.h"
#include "report_printer/printer_settings.h"
#include "report_printer_fixture.h"

namespace pelagon {
namespace {

using testing::GenerousPrinter;
using testing::MessageLog;
using testing::PumpMessages;

TEST(ReportPrinterCore, WithoutPrintersTheDefaultsHoldAndThePrinterNumberIsIgnored) {
    InstallTestPrinters({});
    TPRPrinter printer;
    EXPECT_FALSE(printer.HasPrinters);
    EXPECT_EQ(printer.ReadPaperSize(), A4);
    EXPECT_EQ(printer.ReadOrientation(), poPortrait);
    EXPECT_EQ(printer.PageWidthTenthsMm(), 2100);
    EXPECT_EQ(printer.PageLengthTenthsMm(), 2970);
    EXPECT_EQ(printer.LeftOffsetInUse, 0);
    EXPECT_EQ(printer.TopOffsetInUse, 0);
    // With an empty list the number is not looked up, so nothing can be out of range; with one
    // printer installed, 5 throws.
    EXPECT_NO_THROW(printer.WritePrinterNumber(0));
    EXPECT_EQ(printer.ReadPaperSize(), A4);
    EXPECT_EQ(printer.PrinterState, psIdle);
    // Until StartDocument sets a resolution, the factor of 1 makes a converted value the rounded
    // input.
    EXPECT_EQ(printer.HorzFactor, 1.0L);
}

// One row of input and expected results at factor 1. The offset is taken off positions but not off
// extents: offset 12 and value 14.5 give position 2 (from 2.5) and extent 14 (from 14.5).
struct ConversionCase {
    int32_t offset;
    long double value;
    int32_t pos;     // HorzPixelPos
    int32_t extent;  // HorzPixels
};

TEST(ReportPrinterCore, ConversionsRoundHalvesToEvenAfterTheOffset) {
    InstallTestPrinters({});
    TPRPrinter printer;
    const ConversionCase cases[] = {
        {0, 2.5L, 2, 2},    {0, 3.5L, 4, 4},    {0, -7.6L, -8, -8},
        {12, 12.0L, 0, 12}, {12, 14.5L, 2, 14}, {0, 0.5L, 0, 0},
    };
    for (const auto& c : cases) {
        printer.LeftOffsetInUse = c.offset;
        printer.TopOffsetInUse = c.offset;
        EXPECT_EQ(printer.HorzPixelPos(c.value), c.pos) << static_cast<double>(c.value);
        EXPECT_EQ(printer.VertPixelPos(c.value), c.pos) << static_cast<double>(c.value);
        EXPECT_EQ(printer.HorzPixels(c.value), c.extent) << static_cast<double>(c.value);
    }
    // At 96 pixels per inch A4 is 794 x 1123 pixels.
    printer.HorzFactor = printer.VertFactor = 96.0L / 254.0L;
    // 2100 * 96 / 254 is 793.7 and 2970 * 96 / 254 is 1122.5 and a little more, so both round up.
    EXPECT_EQ(printer.HorzPixels(2100), 794);
    EXPECT_EQ(printer.VertPixels(2970), 1123);
    // A value past 32 bits keeps its low 32 bits instead of overflowing.
    printer.HorzFactor = 1.0L;
    // 4294967296 is 2 to the power of 32, which leaves only the 5 in the low half.
    EXPECT_EQ(printer.HorzPixels(4294967296.0L + 5), 5);
}

TEST(ReportPrinterCore, PageExtentsFollowTheOrientation) {
    InstallTestPrinters({GenerousPrinter()});
    TPRPrinter printer;
    ASSERT_TRUE(printer.HasPrinters);
    printer.WritePaperSize(Letter);
    printer.WriteOrientation(poLandscape);
    // Letter is 2159 x 2794 upright; landscape swaps the two extents without touching the stored
    // sheet.
    EXPECT_EQ(printer.PageWidthTenthsMm(), 2794);
    EXPECT_EQ(printer.PageLengthTenthsMm(), 2159);
    printer.WritePaperSize(Custom);
    // Custom has to be chosen before these writes, since sheet sizes are dropped for any other
    // paper. The 1500 x 2000 sheet then reads as 2000 x 1500, because landscape is still set.
    printer.WriteSheetWidth(1500);
    printer.WriteSheetLength(2000);
    EXPECT_EQ(printer.PageWidthTenthsMm(), 2000);
    EXPECT_EQ(printer.PageLengthTenthsMm(), 1500);
    printer.WriteOrientation(poPortrait);
    printer.WritePaperSize(Env9);
    EXPECT_EQ(printer.PageWidthTenthsMm(), 984);
    EXPECT_EQ(printer.PageLengthTenthsMm(), 2254);
}

TEST(ReportPrinterCore, ChoosingAPrinterReloadsTheDriverDefaultsButKeepsTheOrientation) {
    auto script = GenerousPrinter();
    script.DefaultPaper = DMPAPER_A4;
    InstallTestPrinters({script});
    TPRPrinter printer;
    printer.WritePaperSize(Legal);
    printer.WriteOrientation(poLandscape);
    // Legal must have been accepted here, or the A4 read below would not prove that the driver's
    // default was loaded again.
    ASSERT_EQ(printer.ReadPaperSize(), Legal);
    printer.WritePrinterNumber(-1);
    EXPECT_EQ(printer.ReadPaperSize(), A4);
    // Orientation survives because a query of the driver does not read it; the paper size is read
    // and so gets replaced.
    EXPECT_EQ(printer.ReadOrientation(), poLandscape);
    EXPECT_THROW(printer.WritePrinterNumber(5), Exception);
}

TEST(ReportPrinterCore, OffsetsForTheTargetAreTheDriverMarginsOnlyForThePrinter) {
    auto script = GenerousPrinter();
    script.OffsetX = 50;  // at 300 dpi: 42 tenths of a millimetre
    script.OffsetY = 100;
    InstallTestPrinters({script});
    TPRPrinter printer;
    EXPECT_EQ(printer.LeftOffsetInUse, 42) << "construction takes the driver's margins";
    // The margins are held from construction on, but they count only once the target is the
    // printer; until then the offset is 0.
    EXPECT_EQ(printer.LeftOffsetForTarget(), 0);
    EXPECT_EQ(printer.TopOffsetForTarget(), 0);
    printer.WriteOutputTarget(otPrinter);
    EXPECT_EQ(printer.LeftOffsetForTarget(), 42);
    // 100 dots at 300 dpi are 100 / 300 * 254 = 84.67 tenths, rounded to 85.
    EXPECT_EQ(printer.TopOffsetForTarget(), 85);
}

TEST(ReportPrinterCore, PreviewShownRunsTheHandlerOnceOnEachChangeToFalse) {
    InstallTestPrinters({});
    TPRPrinter printer;
    int calls = 0;
    bool shownDuringHandler = false;
    bool cancelBeforeHandler = false;
    // The handler records what it sees, which pins the order inside SetPreviewShown(false): first
    // the cancel request, then the handler, and the flag goes off last.
    printer.AfterPreviewHandler = [&](TObject* sender) {
        EXPECT_EQ(sender, &printer);
        ++calls;
        shownDuringHandler = printer.PreviewShown();
        cancelBeforeHandler = printer.CancelRequested;
    };
    // Neither false over false nor a change to true runs the handler.
    printer.SetPreviewShown(false);
    printer.SetPreviewShown(true);
    EXPECT_EQ(calls, 0);
    // Starting a document clears the cancel request, so the one the handler sees comes from hiding
    // the preview.
    printer.StartDocument();
    printer.SetPreviewShown(false);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(shownDuringHandler);
    EXPECT_TRUE(cancelBeforeHandler);
    EXPECT_FALSE(printer.PreviewShown());
    EXPECT_EQ(printer.PrinterState, psRecording) << "a cancel request does not end the document";

    printer.SetPreviewShown(true);
    printer.AfterPreviewHandler = [](TObject*) { throw Exception("handler failed"); };
    EXPECT_THROW(printer.SetPreviewShown(false), Exception);
    EXPECT_FALSE(printer.PreviewShown()) << "the flag goes off also when the handler raises";
    // The document started above is still recording, as neither hiding the preview nor the
    // exception ended it.
    printer.FinishDocument();
}

TEST(ReportPrinterCore, NotificationsStoreTheValueAndPostItWholeToTheClient) {
    InstallTestPrinters({});
    // The client outlives the printer, whose destructor looks at it.
    MessageLog client;
    TPRPrinter printer;
    printer.PublishAvailablePages(3);
    EXPECT_EQ(printer.ReadyPageCount, 3) << "without a client the value is only stored";
    printer.PreviewClient = &client;
    // 65537 is 0x10001 and 65536 is 0x10000, so a value cut to 16 bits would arrive as 1 or 0. The
    // progress value is not limited to 100 either.
    printer.PublishAvailablePages(65537);
    printer.PublishProgress(65536);
    EXPECT_TRUE(client.Messages.empty()) << "messages are posted, not sent";
    PumpMessages();
    ASSERT_EQ(client.Messages.size(), 2u);
    EXPECT_EQ(client.Messages[0].Msg, 1025u);
    EXPECT_EQ(client.Messages[0].WParam, 65537u);
    EXPECT_EQ(client.Messages[0].WParam & 0xFFFF, 1u);
    EXPECT_EQ(client.Messages[0].LParam, 0);
    EXPECT_EQ(client.Messages[1].Msg, 1024u);
    EXPECT_EQ(client.Messages[1].WParam & 0xFFFF, 0u);
    EXPECT_EQ(printer.ProgressPercent, 65536);
}

TEST(ReportPrinterCore, PreviewClosedIsSentToTheMasterWithThePrinter) {
    InstallTestPrinters({});
    TPRPrinter printer;
    printer.NotifyPreviewClosed();  // no master: nothing happens
    MessageLog master;
    printer.MasterReport = &master;
    // The master gets the printer's own address in LParam, which tells it whose preview has
    // closed.
    printer.NotifyPreviewClosed();
    ASSERT_EQ(master.Messages.size(), 1u) << "sent, so handled before the call returns";
    EXPECT_EQ(master.Messages[0].Msg, 1028u);
    EXPECT_EQ(master.Messages[0].WParam, 0u);
    EXPECT_EQ(master.Messages[0].LParam, reinterpret_cast<LPARAM>(&printer));
}

TEST(ReportPrinterCore, DiscardPagesFreesTheStreamOnceAndGoesIdle) {
    InstallTestPrinters({});
    TPRPrinter printer;
    // Discarding before any document exists is allowed and leaves the printer idle.
    printer.DiscardPages();
    EXPECT_EQ(printer.PrinterState, psIdle);
    EXPECT_EQ(printer.Pages->StoredPages, 0);
    printer.StartDocument();
    printer.BeginNextPage();
    printer.FinishDocument();
    ASSERT_NE(printer.PageData, nullptr);
    // The printer and its page list point at the same stream. Discarding must free it once and
    // clear both pointers, or one of them would dangle.
    EXPECT_EQ(printer.PageData, printer.Pages->PageData);
    printer.DiscardPages();
    EXPECT_EQ(printer.PageData, nullptr);
    EXPECT_EQ(printer.Pages->PageData, nullptr);
    EXPECT_EQ(printer.Pages->StoredPages, 0);
    EXPECT_EQ(printer.PrinterState, psIdle);
    EXPECT_EQ(printer.PageTotal, 1) << "the counts stay as they were";
}

}  // namespace
}  // namespace pelagon

namespace pelagon {
namespace {

TEST(ReportPrinterCore, DestroyingABoundPrinterUnbindsItsPreviewAndShowsWhatTheCallbackRaised) {
    InstallTestPrinters({});
    std::vector<std::string> shown;
    // The hook catches the message box text instead of showing a box. It applies to the whole
    // program and refers to a local vector, so the previous hook is put back at the end.
    const auto previous = SetMessageBoxHook(
        [&](const TMessageBoxRequest& request) { shown.push_back(request.Text); });
    TPRPreview preview(nullptr);
    auto printer = std::make_unique<TPRPrinter>();
    preview.BindPrinter(printer.get());
    ASSERT_EQ(printer->PreviewClient, &preview);
    ASSERT_TRUE(printer->PreviewShown());
    printer->AfterPreviewHandler = [](TObject*) { throw Exception("after preview failed"); };
    // Destruction hides the preview and so runs the handler. An exception leaving a destructor
    // would call std::terminate, so its text is shown in a message box instead.
    printer.reset();  // must not end the program
    EXPECT_EQ(preview.ReportPrinter(), nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"after preview failed"}));
    SetMessageBoxHook(previous);
}

}  // namespace
}  // namespace pelagon
