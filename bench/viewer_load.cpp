// Loading a prepared report into the preview window: the time from the load
// to page 1 drawn, for a report of 20 pages and for one of 20,000 pages
// (about 1 GB) whose page 1 is the same, and the peak memory while paging
// through the big one. The reports are made once, in a child process, and
// kept in $TMPDIR/pelagon-bench.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/forms/file_dialogs.h"
#include "platform/forms/tool_bar.h"
#include "platform/graphics/canvas.h"
#include "report_preview/pr_preview.h"
#include "report_preview/standard_preview.h"
#include "report_printer/export_filters.h"
#include "report_printer/pr_printer.h"

namespace pelagon {
namespace {

constexpr int32_t kBigPages = 20000;
constexpr int32_t kSmallPages = 20;
// Points per page: 13 polylines of 1000 points come to about 52 KB a page.
constexpr int32_t kLines = 13;
constexpr int32_t kPointsPerLine = 1000;

std::filesystem::path BenchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "pelagon-bench";
}

std::string ReportPath(int32_t pages) {
    return (BenchFolder() / ("report-" + std::to_string(pages) + ".PRP")).string();
}

void DrawPage(TPRPrinter& printer, int32_t page) {
    TCanvas& canvas = *printer.ReadPageCanvas();
    const int32_t width = printer.HorzPixels(printer.PageWidthTenthsMm());
    const int32_t height = printer.VertPixels(printer.PageLengthTenthsMm());
    canvas.Brush().Color = RGB(200, 220, 255);
    canvas.FillRect(Rect(40, 40, width - 40, 200));
    std::vector<TPoint> points(kPointsPerLine);
    for (int32_t line = 0; line < kLines; ++line) {
        for (int32_t i = 0; i < kPointsPerLine; ++i) {
            points[i] = TPoint{40 + (i * (width - 80)) / kPointsPerLine,
                               240 + line * ((height - 300) / kLines) + ((i * 7 + page) % 40)};
        }
        canvas.Polyline(points);
    }
}

void WriteReport(const std::string& path, int32_t pages) {
    std::unique_ptr<TPRPrinter> printer = TPRPrinter::CreatePRPrinter();
    printer->WritePaperSize(A4);
    printer->StartDocument();
    for (int32_t page = 1; page <= pages; ++page) {
        printer->BeginNextPage();
        DrawPage(*printer, page);
    }
    printer->FinishDocument();
    const std::string partial = path + ".part";
    printer->SavePreparedReport(partial);
    std::filesystem::rename(partial, path);
}

// In a child, so that the recording's memory is not counted as the viewer's.
void EnsureReport(int32_t pages) {
    const std::string path = ReportPath(pages);
    if (std::filesystem::exists(path)) {
        return;
    }
    std::filesystem::create_directories(BenchFolder());
    const pid_t child = fork();
    if (child == 0) {
        WriteReport(path, pages);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

int64_t PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            int64_t kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

// Answers the one load dialog with the report's name.
class FileDialogAnswers {
public:
    explicit FileDialogAnswers(std::string name)
        : previous_(SetFileDialogHook([name](const TFileDialogRequest&) {
              return TFileDialogAnswer{true, name, 0};
          })) {}
    ~FileDialogAnswers() { SetFileDialogHook(previous_); }

private:
    TFileDialogHook previous_;
};

// The viewer's window on a printer of its own, as the report component makes it.
struct Viewer {
    Viewer() {
        static int argc = 1;
        static char name[] = "bench_viewer_load";
        static char* argv[] = {name, nullptr};
        EnsureReport(kSmallPages);
        EnsureReport(kBigPages);
        if (QCoreApplication::instance() == nullptr) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
            InitPrinterUnit();
        }
        printer = TPRPrinter::CreatePRPrinter();
        window = new TPRStandardPreview(nullptr, printer.get());
        window->ShowWithStatus();
        Application().ProcessMessages();
    }
    ~Viewer() {
        delete window;
        printer.reset();
    }
    // Loads through the load button, then draws the page the window shows.
    void Load(const std::string& path) {
        FileDialogAnswers answer(path);
        window->LoadReport->Click();
        benchmark::DoNotOptimize(window->PRPreview->Widget()->grab());
    }

    std::unique_ptr<TPRPrinter> printer;
    TPRStandardPreview* window = nullptr;
};

void BM_LoadToFirstPageShown(benchmark::State& state) {
    const auto pages = static_cast<int32_t>(state.range(0));
    Viewer viewer;
    const std::string path = ReportPath(pages);
    for (auto _ : state) {
        viewer.Load(path);
    }
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_LoadToFirstPageShown)->Arg(kSmallPages)->Arg(kBigPages)->Unit(benchmark::kMillisecond);

void BM_PageThroughBigReport(benchmark::State& state) {
    Viewer viewer;
    const std::string path = ReportPath(kBigPages);
    int64_t before = 0;
    for (auto _ : state) {
        viewer.Load(path);
        before = PeakResidentKb();
        for (int32_t page = 2; page <= kBigPages; ++page) {
            viewer.window->NextPageClick(nullptr);
            Application().ProcessMessages();
        }
    }
    state.counters["pages"] = kBigPages;
    state.counters["peak_mb"] = static_cast<double>(PeakResidentKb()) / 1024;
    state.counters["peak_rise_mb"] = static_cast<double>(PeakResidentKb() - before) / 1024;
}
BENCHMARK(BM_PageThroughBigReport)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pelagon
