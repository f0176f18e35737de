// Page turns in the preview window: from a Page Down (or Page Up) key event to
// the new page painted, on a 1280 x 1024 window at page-width zoom, for the
// corpus page with the most text and the one with the most records, stored
// plain and coded; the fetch and the drawing of a turn apart; and paging
// through a 10,000-page file, whose resident memory must stay flat.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "page_store/page_list.h"
#include "page_store/pr_stream.h"
#include "platform/app/application.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/metafile/metafile.h"
#include "report_preview/pr_preview.h"
#include "report_preview/preview_image.h"
#include "report_preview/standard_preview.h"
#include "report_printer/export_filters.h"
#include "report_printer/pr_printer.h"

namespace pelagon {
namespace {

// The corpus pages turned: ea/EA-test-file-020, the page with the most text
// (3,663 characters in 195 text records on 677 x 952 pixels, like a report
// page), and office/test-178, the page with the most records (41,750, of
// which 21,230 text records that paint the gradients), as the worst case.
constexpr const char* kCorpusPages[] = {
    PELAGON_SHARED_DIR "/emf-corpus/files/ea/EA-test-file-020.emf",
    PELAGON_SHARED_DIR "/emf-corpus/files/office/test-178.emf",
};
constexpr const char* kPageNames[] = {"text", "records"};

void App() {
    static const bool started = [] {
        Application().Initialize();
        InitPrinterUnit();
        return true;
    }();
    (void)started;
}

std::vector<uint8_t> FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WriteReport(const std::string& name, const TMetafile& page, int32_t pages, bool coded) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    TPRPageList list;
    list.PageData = TPRStream::CreateInMemory(100000).release();
    list.CompressPages = coded;
    for (int32_t i = 0; i < pages; ++i) {
        list.AppendPage(page);
    }
    list.CompleteFile();
    list.CopyToFile(path);
    return path;
}

// A page of 60 lines of text, recorded as the report printer records one.
TMetafile SmallTextPage() {
    TMetafile page;
    page.SetWidth(794);
    page.SetHeight(1123);
    {
        TMetafileCanvas canvas(page, nullptr);
        for (int line = 0; line < 60; ++line) {
            canvas.TextOut(
                40, 20 + line * 18,
                QStringLiteral("Linha %1 do relatório: quantidade, preço, total").arg(line));
        }
    }
    return page;
}

long ResidentKb() {
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct OpenWindow {
    std::unique_ptr<TPRPrinter> printer = TPRPrinter::CreatePRPrinter();
    TPRStandardPreview* window = nullptr;

    explicit OpenWindow(const std::string& file) {
        printer->LoadPreparedReport(file);
        window = new TPRStandardPreview(nullptr, printer.get());
        window->SetWindowState(wsNormal);
        window->SetWidth(1280);
        window->SetHeight(1024);
        window->ShowWithStatus();
        window->PRPreview->ShowPage(1);
        window->PRPreview->FitPageWidth();
        QApplication::processEvents();
    }
    ~OpenWindow() { delete window; }

    // The key goes to the window as the system delivers it, to its Qt
    // window, where the key preview turns the page; the image repaints at
    // once and the events left over are handled.
    void Press(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window->Widget()->windowHandle(), &press);
        QApplication::processEvents();
    }
    int32_t Page() const { return window->PRPreview->PageNumber(); }
};

// Arguments: the corpus page, and 1 for pages stored coded.
void BM_PageTurn(benchmark::State& state) {
    App();
    const auto which = static_cast<size_t>(state.range(0));
    const bool coded = state.range(1) != 0;
    TMetafile page;
    page.LoadFromBytes(FileBytes(kCorpusPages[which]));
    const std::string file = WriteReport("pelagon-turn.PRP", page, 2, coded);
    OpenWindow open(file);
    bool forward = true;
    for (auto _ : state) {
        open.Press(forward ? Qt::Key_PageDown : Qt::Key_PageUp);
        if (open.Page() != (forward ? 2 : 1)) {
            state.SkipWithError("the key did not turn the page");
            break;
        }
        forward = !forward;
    }
    state.SetLabel(std::string(kPageNames[which]) + (coded ? ", coded" : ", plain"));
    std::filesystem::remove(file);
}
BENCHMARK(BM_PageTurn)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The two parts of a turn apart: reading the page from its file, and drawing
// the page image at the size that page width gives it in that window.
void BM_PageFetch(benchmark::State& state) {
    App();
    const auto which = static_cast<size_t>(state.range(0));
    const bool coded = state.range(1) != 0;
    TMetafile page;
    page.LoadFromBytes(FileBytes(kCorpusPages[which]));
    const std::string file = WriteReport("pelagon-fetch.PRP", page, 2, coded);
    auto printer = TPRPrinter::CreatePRPrinter();
    printer->LoadPreparedReport(file);
    int32_t n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(printer->FetchPage(n));
        n = 3 - n;
    }
    state.SetLabel(std::string(kPageNames[which]) + (coded ? ", coded" : ", plain"));
    std::filesystem::remove(file);
}
BENCHMARK(BM_PageFetch)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The whole image drawn, also the part that the view does not show.
void BM_PageDraw(benchmark::State& state) {
    App();
    const auto which = static_cast<size_t>(state.range(0));
    TMetafile page;
    page.LoadFromBytes(FileBytes(kCorpusPages[which]));
    const std::string file = WriteReport("pelagon-draw.PRP", page, 2, false);
    OpenWindow open(file);
    const TPRPreviewImage& image = *open.window->PRPreview->PageImage();
    QImage pixels(image.Width(), image.Height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&pixels);
        TCanvas canvas(&painter);
        image.DrawPageOn(canvas);
    }
    state.SetLabel(std::string(kPageNames[which]) + ", " + std::to_string(image.Width()) + " x " +
                   std::to_string(image.Height()));
    std::filesystem::remove(file);
}
BENCHMARK(BM_PageDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PagingTenThousandPages(benchmark::State& state) {
    App();
    const std::string file = WriteReport("pelagon-10000.PRP", SmallTextPage(), 10000, true);
    OpenWindow open(file);
    // Warm up: the first pages settle the allocator and Qt's caches.
    for (int i = 0; i < 50; ++i) {
        open.Press(Qt::Key_PageDown);
    }
    const long before = ResidentKb();
    long peak = before;
    for (auto _ : state) {
        open.Press(Qt::Key_Home);
        for (int i = 1; i < 10000; ++i) {
            open.Press(Qt::Key_PageDown);
            if (i % 500 == 0) {
                peak = std::max(peak, ResidentKb());
            }
        }
        if (open.Page() != 10000) {
            state.SkipWithError("paging did not reach the last page");
        }
    }
    state.counters["rss_start_kb"] = static_cast<double>(before);
    state.counters["rss_peak_kb"] = static_cast<double>(peak);
    state.counters["rss_growth_kb"] = static_cast<double>(peak - before);
    std::filesystem::remove(file);
}
BENCHMARK(BM_PagingTenThousandPages)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pelagon
