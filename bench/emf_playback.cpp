// Playback time per page into a QImage at 96 dpi for every file of the shared
// EMF corpus, with summaries: the median and the worst page, the densest text
// page, and the same figures for a peer (emf2svg-conv, then rsvg-convert).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/emf/emf_playback.h"

namespace {

// Times EMF playback for each page that the corpus manifest lists and that can be read.
// kRegistered, at the end, runs during static initialisation: it calls Pages, which loads the
// corpus once, and registers one benchmark per page by its index. It therefore depends on kCorpus,
// which must stay defined above it. The benchmarks later read the same list, and the playback ones
// create the Qt application before they paint. The per-page benchmark and the corpus summary both
// draw through PlayOnce, while the peer summary runs external commands on the same files and
// shares only Summarise.
const QString kCorpus = QStringLiteral(PELAGON_SHARED_DIR "/emf-corpus");

struct TPage {
    std::string Name;
    std::vector<uint8_t> Bytes;
    int Width = 0;
    int Height = 0;
    uint64_t TextChars = 0;
};

void EnsureApplication() {
    static std::unique_ptr<QGuiApplication> app;
    if (!app) {
        // The last argument 0 keeps a platform that the caller has already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QGuiApplication keeps references to argc and argv for its whole life, so these must be
        // static.
        static int argc = 1;
        static char name[] = "bench_emf_playback";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
}

// Reads a little-endian value: the bytes 54 00 00 00 (hex) give 84. The caller must make sure that
// at + 3 lies inside b. The cast keeps the top byte from being shifted into the sign bit of an
// int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Characters in EXTTEXTOUTA/W records: how dense the page's text is.
uint64_t CountTextChars(const std::vector<uint8_t>& b) {
    uint64_t chars = 0;
    size_t pos = 0;
    while (pos + 8 <= b.size()) {
        const uint32_t type = U32(b, pos);
        const uint32_t size = U32(b, pos + 4);
        // A size below 8 could leave pos where it is and loop forever, and one beyond the
        // remaining bytes would lead outside the buffer. The characters counted up to there are
        // still returned.
        if (size < 8 || size > b.size() - pos) {
            break;
        }
        // The count takes the bytes 44 to 47 of the record, so a text record shorter than 48 bytes
        // is stepped over without being counted.
        if ((type == 83 || type == 84) && size >= 48) {
            chars += U32(b, pos + 44);
        }
        pos += size;
    }
    return chars;
}

// Without a manifest the list is empty: no page benchmark is registered and the summaries report
// zeros. The list never changes once built, so references and pointers to its pages stay valid.
const std::vector<TPage>& Pages() {
    static const std::vector<TPage> pages = [] {
        std::vector<TPage> out;
        QFile manifest(kCorpus + "/manifest.tsv");
        if (!manifest.open(QIODevice::ReadOnly)) {
            return out;
        }
        QTextStream in(&manifest);
        const QStringList header = in.readLine().split('\t');
        const int group = header.indexOf("group"), file = header.indexOf("file"),
                  w = header.indexOf("ref_w_px"), h = header.indexOf("ref_h_px");
        while (!in.atEnd()) {
            const QStringList f = in.readLine().split('\t');
            // Dropping rows shorter than the header means that a column index found in the header
            // also exists in the row.
            if (f.size() < header.size() || f[group] == "corrupted") {
                continue;
            }
            QFile emf(kCorpus + "/files/" + f[group] + "/" + f[file]);
            if (!emf.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QByteArray all = emf.readAll();
            TPage page;
            // BM_PeerCorpusSummary builds the file's path from this name again, so it must remain
            // the path below the files folder.
            page.Name = (f[group] + "/" + f[file]).toStdString();
            page.Bytes.assign(all.begin(), all.end());
            page.Width = f[w].toInt();
            page.Height = f[h].toInt();
            page.TextChars = CountTextChars(page.Bytes);
            out.push_back(std::move(page));
        }
        return out;
    }();
    return pages;
}

// Clearing the image is part of every measured playback. The painter is destroyed on return, so
// the drawing has ended before a caller stops its timer or touches the pixels.
void PlayOnce(const TPage& page, QImage& image) {
    image.fill(Qt::white);
    QPainter painter(&image);
    pelagon::PlayEnhMetafile(painter, page.Bytes, QRectF(0, 0, page.Width, page.Height));
}

// Milliseconds of the median of runs playbacks of page.
double MedianMs(const TPage& page, int runs) {
    // The image is allocated once, outside the timed part, and reused by all runs.
    QImage image(page.Width, page.Height, QImage::Format_RGB32);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        PlayOnce(page, image);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Needs at least one run. Five runs give index 2, the third fastest; an even number gives the
    // upper of the two middle times.
    return times[times.size() / 2];
}

void BM_PlayPage(benchmark::State& state, size_t index) {
    EnsureApplication();
    const TPage& page = Pages()[index];
    QImage image(page.Width, page.Height, QImage::Format_RGB32);
    for (auto _ : state) {
        PlayOnce(page, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

struct TSummary {
    double Median = 0;
    double Worst = 0;
    std::string WorstName;
};

// Takes a copy, so sorting leaves the caller's list in corpus order. Pairs compare by time first
// and then by name, so among equal worst times the last name in order is reported. With four pages
// the median is the third smallest time.
TSummary Summarise(std::vector<std::pair<double, std::string>> times) {
    TSummary s;
    if (times.empty()) {
        return s;
    }
    std::sort(times.begin(), times.end());
    s.Median = times[times.size() / 2].first;
    s.Worst = times.back().first;
    s.WorstName = times.back().second;
    return s;
}

// Our playback over the corpus: median and worst page, and the densest text page.
void BM_CorpusSummary(benchmark::State& state) {
    EnsureApplication();
    for (auto _ : state) {
        std::vector<std::pair<double, std::string>> times;
        const TPage* densest = nullptr;
        for (const TPage& page : Pages()) {
            // The worst page is thus the one with the largest median of five runs, not the one
            // with a single slow run.
            times.emplace_back(MedianMs(page, 5), page.Name);
            // The first page is taken even if it has no text, and a later page with an equal count
            // does not replace it.
            if (densest == nullptr || page.TextChars > densest->TextChars) {
                densest = &page;
            }
        }
        const TSummary s = Summarise(times);
        state.counters["median_ms"] = s.Median;
        state.counters["worst_ms"] = s.Worst;
        state.counters["pages"] = static_cast<double>(times.size());
        if (densest != nullptr) {
            // The densest page is measured afresh with nine runs, so this figure can differ from
            // its time in the list.
            state.counters["densest_text_ms"] = MedianMs(*densest, 9);
            state.counters["densest_text_chars"] = static_cast<double>(densest->TextChars);
            state.SetLabel("worst " + s.WorstName + ", densest text " + densest->Name);
        }
    }
}

// The peer: emf2svg-conv to SVG, then rsvg-convert to a PNG of the same size.
void BM_PeerCorpusSummary(benchmark::State& state) {
    // The process id keeps the files of benchmarks running at the same time apart.
    const std::string dir = "/tmp/pelagon-bench-peer-" + std::to_string(getpid());
    const std::string svg = dir + "/page.svg";
    const std::string png = dir + "/page.png";
    std::system(("mkdir -p " + dir).c_str());
    for (auto _ : state) {
        std::vector<std::pair<double, std::string>> times;
        for (const TPage& page : Pages()) {
            const std::string emf = (kCorpus + "/files/").toStdString() + page.Name;
            const std::string command =
                "emf2svg-conv -i '" + emf + "' -o '" + svg +
                "' >/dev/null 2>&1 && rsvg-convert -w " + std::to_string(page.Width) + " -h " +
                std::to_string(page.Height) + " '" + svg + "' -o '" + png + "' >/dev/null 2>&1";
            QElapsedTimer timer;
            timer.start();
            // The call waits for the commands, so the time includes starting the shell and the
            // programs and their file access. Each page is run once here.
            const int rc = std::system(command.c_str());
            times.emplace_back(timer.nsecsElapsed() / 1e6, page.Name);
            benchmark::DoNotOptimize(rc);
        }
        const TSummary s = Summarise(times);
        state.counters["median_ms"] = s.Median;
        state.counters["worst_ms"] = s.Worst;
        state.SetLabel("worst " + s.WorstName);
    }
    std::system(("rm -rf " + dir).c_str());
}

const bool kRegistered = [] {
    for (size_t i = 0; i < Pages().size(); ++i) {
        benchmark::RegisterBenchmark(("BM_PlayPage/" + Pages()[i].Name).c_str(), BM_PlayPage, i)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05);
    }
    // One iteration is enough, as it already plays every page five times.
    benchmark::RegisterBenchmark("BM_CorpusSummary", BM_CorpusSummary)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PeerCorpusSummary", BM_PeerCorpusSummary)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}();

}  // namespace
