// Recording pages into the page store, and fetching pages of a loaded file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/graphics/canvas.h"
#include "platform/metafile/metafile.h"
#include "platform/printers/test_printer_driver.h"
#include "report_printer/pr_printer.h"

namespace pelagon {
namespace {

// Measures recording 10,000 text pages with a printer, and fetching random pages from a saved
// report of the same pages. Both benchmarks first call App, which creates one offscreen Qt
// application and never destroys it, and install the test printers before they make a printer.
// DrawTextPage supplies the content in both cases, directly in the recording loop and through
// MakeReportFile for the file to be fetched from. The argument selects plain (0) or coded (1)
// pages.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static auto* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// Linux reports this peak in kilobytes. It never falls during the process, so the difference of
// two readings shows only growth beyond the earlier peak.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A typical report page: a title, forty lines of text, frame lines.
void DrawTextPage(TPRPrinter& printer, int32_t pageNo) {
    // The canvas belongs to the page being recorded, so BeginNextPage has to come first.
    TCanvas& canvas = *printer.ReadPageCanvas();
    canvas.Font().Name = "Arial";
    canvas.Font().Height = -printer.VertPixels(40);
    canvas.TextOut(printer.HorzPixelPos(100), printer.VertPixelPos(100),
                   QStringLiteral("Monthly statement, page %1").arg(pageNo));
    canvas.Font().Height = -printer.VertPixels(30);
    for (int line = 0; line < 40; ++line) {
        // Lines are 60 units apart, so the first is at 250 and the fortieth at 250 + 39 * 60 =
        // 2590.
        const int32_t y = printer.VertPixelPos(250 + line * 60);
        // Line index 7 on page 3 reads "8  Customer 307  Invoice 70007  Amount 10.07". The text
        // differs from page to page, so no two pages are identical.
        canvas.TextOut(printer.HorzPixelPos(100), y,
                       QStringLiteral("%1  Customer %2  Invoice %3  Amount %4.%5")
                           .arg(line + 1)
                           .arg(pageNo * 100 + line)
                           .arg(70000 + line)
                           .arg(pageNo + line)
                           .arg(line % 100, 2, 10, QLatin1Char('0')));
        // The rule lies 50 units below the top of its text line: 300 for the first, with the next
        // text at 310.
        canvas.MoveTo(printer.HorzPixelPos(100), y + printer.VertPixels(50));
        canvas.LineTo(printer.HorzPixelPos(2000), y + printer.VertPixels(50));
    }
}

std::string MakeReportFile(int32_t pages, bool compressed) {
    const auto name = std::filesystem::temp_directory_path() /
                      (std::string("pelagon-bench-") + (compressed ? "coded" : "plain") + ".prp");
    // An existing file is used as it is, whatever the page count asked for, since the name tells
    // only coded from plain. After a change to the drawing or the count, delete the old files to
    // have them made again.
    if (std::filesystem::exists(name)) {
        return name.string();
    }
    TPRPrinter printer;
    printer.SetCompressPages(compressed);
    printer.StartDocument();
    for (int32_t p = 1; p <= pages; ++p) {
        printer.BeginNextPage();
        DrawTextPage(printer, p);
    }
    printer.FinishDocument();
    printer.SavePreparedReport(name.string());
    return name.string();
}

void BM_RecordTextPages(benchmark::State& state) {
    App();
    InstallTestPrinters({});
    const long rssBefore = PeakRssKb();
    for (auto _ : state) {
        // Made inside the loop, so setting up the printer and freeing its recorded pages are timed
        // too.
        TPRPrinter printer;
        printer.SetCompressPages(state.range(0) != 0);
        printer.StartDocument();
        for (int32_t p = 1; p <= 10000; ++p) {
            printer.BeginNextPage();
            DrawTextPage(printer, p);
        }
        printer.FinishDocument();
    }
    // The rate is pages per second, and inverting it gives seconds per page: 10,000 pages in 2 s
    // come to 0.0002, which is 200 microseconds.
    state.counters["us_per_page"] = benchmark::Counter(
        10000.0 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["peak_rss_growth_MB"] = static_cast<double>(PeakRssKb() - rssBefore) / 1024.0;
}
BENCHMARK(BM_RecordTextPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FetchRandomPage(benchmark::State& state) {
    App();
    InstallTestPrinters({});
    const bool coded = state.range(0) != 0;
    // Writing the file, if it does not exist yet, happens before the timed loop.
    const std::string file = MakeReportFile(10000, coded);
    TPRPrinter printer;
    printer.LoadPreparedReport(file);
    std::mt19937 random(7);
    // Both bounds are included, matching page numbers that start at 1. The upper one comes from
    // the loaded file, and the fixed seed gives plain and coded files of equal length the same
    // sequence of pages.
    std::uniform_int_distribution<int32_t> page(1, printer.PageTotal);
    for (auto _ : state) {
        auto picture = printer.FetchPage(page(random));
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_FetchRandomPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelagon
