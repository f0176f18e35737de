/*
 * Works with prepared report files: loading, saving and printing them, and passing a report on to
 * export filters. The files are written to a temporary folder, either recorded by a printer or
 * built straight from a page list. Loading replaces whatever pages the printer held, completes it
 * and marks it as loaded. That mark steers PrintPages, which then prints the stored pages itself
 * instead of posting a request to the master report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "page_store/page_list.h"
#include "platform/streams/memory_stream.h"
#include "report_printer/export_filters.h"
#include "report_printer/pr_printer.h"
#include "report_printer_fixture.h"

namespace pelagon {
namespace {

using testing::EmfOfPixelSize;
using testing::GenerousPrinter;
using testing::MessageLog;
using testing::PumpMessages;
using testing::RecordReportFile;
using testing::TempFolder;

// Binary mode keeps every byte as it is on disk, which the comparisons of whole files need. A file
// that cannot be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A one-page report whose page is width x height screen pixels.
std::string OnePageReport(const std::filesystem::path& folder, int32_t width, int32_t height) {
    TPRPageList list;
    // The smart pointer gives the stream up here, and from then on the list's field refers to it.
    list.PageData = TPRStream::CreateInMemory(100000).release();
    TMetafile page;
    page.LoadFromBytes(EmfOfPixelSize(width, height));
    list.AppendPage(page);
    list.CompleteFile();
    // The size is part of the name, so the cases that share one folder do not overwrite each
    // other's file.
    const auto name = (folder / ("page-" + std::to_string(width) + "x" + std::to_string(height) +
                                 ".prp")).string();
    list.CopyToFile(name);
    return name;
}

// A stored page's size and the paper and orientation to be guessed from it. The pixels are turned
// back into tenths of a millimetre: 816 * 254 / 96 = 2159 and 1056 * 254 / 96 = 2794, which is
// Letter.
struct GuessCase {
    int32_t widthPx;  // screen pixels at 96 ppi; the comments give 0.1 mm
    int32_t heightPx;
    TPRPaperSize paper;
    TPrinterOrientation orientation;
};

TEST(StoredReports, ThePaperGuessPrefersTheLaterRowAndLandscape) {
    TempFolder folder;
    // A match allows some difference: widths of 2082 and 2119 still count as A4's 2100, while 2122
    // does not. Where several papers fit, the last one wins, so 2159 x 2794 gives Note and not
    // Letter. A page that fits both ways round becomes landscape.
    const GuessCase cases[] = {
        {794, 1123, A4Small, poPortrait},    // 2100 x 2970: A4 and A4Small
        {1123, 794, A4Small, poLandscape},   // 2970 x 2100
        {816, 1056, Note, poPortrait},       // 2159 x 2794: Letter, LetterSmall, Note
        {1056, 1632, pr11X17, poPortrait},   // 2794 x 4318: Tabloid, Ledger, pr11X17
        {378, 378, ESheet, poLandscape},     // 1000 x 1000: C, D and E sheets both ways
        {1123, 1588, A3, poPortrait},        // 2970 x 4201
        {787, 1119, A4Small, poPortrait},    // 2082 x 2961, still the A4 steps
        {801, 1133, A4Small, poPortrait},    // 2119 x 2998
        {802, 1123, Letter, poPortrait},     // 2122 x 2970: no row; nothing changes
    };
    for (const auto& c : cases) {
        InstallTestPrinters({GenerousPrinter()});
        TPRPrinter printer;
        // Starting from Letter and portrait makes the last row meaningful, where no paper matches
        // and both must stay. No other row expects Letter, so there the guess must have replaced
        // it.
        printer.WritePaperSize(Letter);
        printer.WriteOrientation(poPortrait);
        printer.LoadPreparedReport(OnePageReport(folder.Path(), c.widthPx, c.heightPx));
        EXPECT_EQ(printer.ReadPaperSize(), c.paper) << c.widthPx << "x" << c.heightPx;
        EXPECT_EQ(printer.ReadOrientation(), c.orientation) << c.widthPx << "x" << c.heightPx;
    }
}

TEST(StoredReports, LoadingReplacesThePagesAndDropsTheComponentsCallbacks) {
    TempFolder folder;
    InstallTestPrinters({});
    const std::string file = RecordReportFile(folder.Path(), 3, true);
    TPRPrinter printer;
    // Both handlers fail the test if they run. The calls at the end would reach them, had the load
    // not cleared them.
    printer.PrintSetupHandler = [](TObject*) { FAIL() << "cleared by the load"; };
    printer.ExportHandler = [](TPRExportFilterBase*) { FAIL() << "cleared by the load"; };
    printer.StartDocument();
    // The load comes while a page is still being recorded, so it has to drop an unfinished
    // document as well as stored pages.
    printer.BeginNextPage();
    printer.LoadPreparedReport(file);
    EXPECT_EQ(printer.PrinterState, psComplete);
    EXPECT_TRUE(printer.LoadedFromFile);
    EXPECT_EQ(printer.PageTotal, 3);
    EXPECT_EQ(printer.PageData, printer.Pages->PageData);
    // The compression setting follows the file, as this printer was never told to compress.
    EXPECT_TRUE(printer.Pages->CompressPages);
    // The factors are those of the screen, although this printer's own recording was cut short.
    EXPECT_EQ(printer.HorzFactor, 96 / 254.0L);
    EXPECT_NE(printer.FetchPage(2), nullptr);
    printer.RunPrintSetup(nullptr);
    printer.ExportThroughFilter(nullptr);
}

TEST(StoredReports, ALoadThatFailsLeavesThePrinterIdleWithNothingToShow) {
    TempFolder folder;
    InstallTestPrinters({});
    TPRPrinter printer;
    // A first load that works gives the failing one something to lose.
    printer.LoadPreparedReport(RecordReportFile(folder.Path(), 2, false));
    const auto missing = (folder.Path() / "missing.prp").string();
    EXPECT_THROW(printer.LoadPreparedReport(missing), EFOpenError);
    EXPECT_EQ(printer.PrinterState, psIdle);
    // The old pages are already gone when the file fails to open, and they are not brought back.
    EXPECT_EQ(printer.FetchPage(1), nullptr);
    // Because the mark outlives the pages, it does not prove that there is anything to show; the
    // state does.
    EXPECT_TRUE(printer.LoadedFromFile) << "the earlier load's mark stays";
}

TEST(StoredReports, SavingAfterALoadWritesTheLoadedFileByteForByte) {
    TempFolder folder;
    InstallTestPrinters({});
    TPRPrinter idle;
    const auto nothing = (folder.Path() / "nothing.prp").string();
    // Saving while idle returns without an error, so a caller learns only from the missing file
    // that nothing was written.
    idle.SavePreparedReport(nothing);
    EXPECT_FALSE(std::filesystem::exists(nothing)) << "an idle printer writes nothing";

    const std::string file = RecordReportFile(folder.Path(), 5, true);
    TPRPrinter printer;
    printer.LoadPreparedReport(file);
    const auto copy = (folder.Path() / "copy.prp").string();
    printer.SavePreparedReport(copy);
    EXPECT_EQ(FileBytes(copy), FileBytes(file));
    // Over the file it reads: the copy goes through a temporary file.
    const auto before = FileBytes(file);
    printer.SavePreparedReport(file);
    EXPECT_EQ(FileBytes(file), before);
    // The printer can still read its pages after the file they came from has been written over.
    EXPECT_NE(printer.FetchPage(4), nullptr);
}

TEST(StoredReports, AnEmptyReportSavesAsItsHeaderAndLoadsAgainAsNoPages) {
    TempFolder folder;
    InstallTestPrinters({});
    TPRPrinter printer;
    printer.StartDocument();
    printer.FinishDocument();
    const auto name = (folder.Path() / "empty.prp").string();
    printer.SavePreparedReport(name);
    EXPECT_EQ(FileBytes(name).size(), 128u);
    TPRPrinter reader;
    // Default is the one paper size accepted without printers. It differs from the A4 a new
    // printer starts with, so a guess or a reset would show.
    reader.WritePaperSize(Default);
    reader.LoadPreparedReport(name);
    EXPECT_EQ(reader.PageTotal, 0);
    EXPECT_EQ(reader.PrinterState, psComplete);
    EXPECT_EQ(reader.ReadPaperSize(), Default) << "no page, no guess";
}

TEST(StoredReports, PrintingStoredPagesMakesOneJobOverTheRange) {
    TempFolder folder;
    InstallTestPrinters({});
    const std::string file = RecordReportFile(folder.Path(), 3, true);
    struct Case {
        int32_t first, last;
        size_t pages;  // a job always has its first sheet, blank when nothing is drawn
    };
    // Each number in the range makes a sheet, whether or not a page is stored under it. Thus 2 to
    // 6 gives 5 sheets from 3 stored pages, and -1 to 1 gives 3, for -1, 0 and 1.
    for (const Case c : {Case{0, 0, 3}, Case{2, 3, 2}, Case{2, 6, 5}, Case{-1, 1, 3}, Case{3, 2, 1}}) {
        auto driver = InstallTestPrinters({GenerousPrinter()});
        TPRPrinter printer;
        MessageLog master;
        // The master is attached only so that a print request sent to it by mistake would be seen.
        printer.MasterReport = &master;
        printer.LoadPreparedReport(file);
        printer.DocumentTitle = "Stored";
        printer.PrintFirstPage = c.first;
        printer.PrintLastPage = c.last;
        printer.PrintPages();
        PumpMessages();
        EXPECT_TRUE(master.Messages.empty()) << "a loaded file prints itself";
        ASSERT_EQ(driver->Jobs().size(), 1u);
        EXPECT_EQ(driver->Jobs()[0].Title, "Stored");
        EXPECT_EQ(driver->Jobs()[0].Pages.size(), c.pages) << c.first << ".." << c.last;
        EXPECT_TRUE(driver->Jobs()[0].Ended);
    }
}

TEST(StoredReports, BeforeAnyLoadPrintingAsksTheMasterOncePerCall) {
    InstallTestPrinters({GenerousPrinter()});
    TPRPrinter printer;
    printer.StartDocument();
    // The document is complete but was recorded and not loaded, so printing is left to the master.
    printer.FinishDocument();
    MessageLog master;
    printer.MasterReport = &master;
    printer.PrintPages();
    printer.PrintPages();
    PumpMessages();
    // Two calls post two messages; a request still waiting in the queue does not absorb the next
    // one.
    ASSERT_EQ(master.Messages.size(), 2u);
    EXPECT_EQ(master.Messages[0].Msg, 1026u);
    EXPECT_EQ(master.Messages[0].WParam, 0u);
    EXPECT_EQ(master.Messages[0].LParam, 0);
}

TEST(StoredReports, NothingIsPrintedWithoutPrintersOrBeforeCompletion) {
    TempFolder folder;
    InstallTestPrinters({});
    const std::string file = RecordReportFile(folder.Path(), 2, false);
    TPRPrinter without;
    without.LoadPreparedReport(file);
    // Loading needs no printer, and printing without one returns quietly.
    EXPECT_NO_THROW(without.PrintPages());

    auto driver = InstallTestPrinters({GenerousPrinter()});
    TPRPrinter idle;
    // A printer is installed this time, but no document is complete, so no job may be opened.
    idle.PrintPages();
    EXPECT_TRUE(driver->Jobs().empty());
}

// Cancels the run from inside the message processing that precedes each page.
class Canceller : public TWinControl {
public:
    // Keeps a reference to the printer, which therefore has to outlive this control.
    explicit Canceller(TPRPrinter& printer) : TWinControl(nullptr), printer_(printer) {}
    // Whatever message arrives counts as the cancel, so the number posted has no meaning of its
    // own.
    void Dispatch(TMessage&) override { printer_.RequestCancel(); }

private:
    TPRPrinter& printer_;
};

TEST(StoredReports, ACancelBetweenPagesAbortsTheJobAfterThePageInProgress) {
    TempFolder folder;
    InstallTestPrinters({});
    const std::string file = RecordReportFile(folder.Path(), 4, false);
    auto driver = InstallTestPrinters({GenerousPrinter()});
    TPRPrinter printer;
    printer.LoadPreparedReport(file);
    Canceller canceller(printer);
    // The message is posted and not sent, so it waits until PrintPages lets pending messages
    // through. A cancel made earlier would not test the check between pages.
    PostMessageA(canceller.Handle(), WM_USER + 50, 0, 0);
    printer.PrintPages();
    ASSERT_EQ(driver->Jobs().size(), 1u);
    EXPECT_TRUE(driver->Jobs()[0].Aborted);
    // At most the page in progress is finished after the cancel, so the job stops short of the 4
    // stored pages.
    EXPECT_LE(driver->Jobs()[0].Pages.size(), 2u);
}

TEST(ExportFilterLibrary, TheSaveFilterListsThePreparedReportEntryFirst) {
    TPRExportFilterLibrary library;
    EXPECT_EQ(library.BuildSaveFilter(), "Prepared report file(*.PRP)|*.PRP");
    // 20 characters of text, 7 for the bracketed pattern, the bar and 5 for the pattern itself
    // make 33.
    EXPECT_EQ(library.BuildSaveFilter().size(), 33u);
    auto entry = std::make_unique<ExportFilterEntry>();
    entry->FilterDescription = "Text file";
    entry->FilterExtension = "TXT";
    // The entry holds a function that makes a new filter on each call, not a finished filter.
    entry->FilterClass = [] { return std::make_unique<TPRExportFilterBase>(); };
    library.Filters.push_back(std::move(entry));
    // Registered entries follow in order and have a space before the bracket, which the built-in
    // entry lacks.
    EXPECT_EQ(library.BuildSaveFilter(),
              "Prepared report file(*.PRP)|*.PRP|Text file (*.TXT)|*.TXT");
    auto filter = CreateExportFilter(library.Filters[0]->FilterClass, "/tmp/out.txt");
    EXPECT_EQ(filter->TargetFileName, "/tmp/out.txt");
    EXPECT_FALSE(filter->AlreadyStarted);
    // A new filter knows its file name but is not yet tied to a printer or a report.
    EXPECT_EQ(filter->ReportPrinter, nullptr);
    EXPECT_EQ(filter->ExportingReport, nullptr);
}

TEST(ExportFilterLibrary, ExportAndPrintSetupReachTheComponentOnlyWhenSet) {
    InstallTestPrinters({});
    TPRPrinter printer;
    TPRExportFilterBase filter;
    // An unset handler makes the call do nothing, so callers need no check of their own.
    printer.ExportThroughFilter(&filter);  // no handler: nothing
    TPRExportFilterBase* received = nullptr;
    printer.ExportHandler = [&](TPRExportFilterBase* f) { received = f; };
    printer.ExportThroughFilter(&filter);
    EXPECT_EQ(received, &filter);
    TObject sender;
    TObject* setupSender = nullptr;
    printer.PrintSetupHandler = [&](TObject* s) { setupSender = s; };
    printer.RunPrintSetup(&sender);
    // The sender given by the caller is handed through; the printer does not put itself in its
    // place.
    EXPECT_EQ(setupSender, &sender);
}

}  // namespace
}  // namespace pelagon
