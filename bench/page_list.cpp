// Page access in a 100,000-page report (in order, backwards, at random),
// opening a 1 GB report (only its header is read), and the memory that
// writing 500 MB through a page stream takes (it spills at 100000 bytes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "page_store/page_list.h"
#include "page_store/pr_stream.h"
#include "page_store/prp_format.h"
#include "platform/system/temp_files.h"

namespace pelagon {
namespace {

constexpr int32_t kPages = 100000;

// The smallest valid EMF: its header record and the EOF record.
TMetafile SmallPage(uint32_t n) {
    std::vector<uint8_t> b(108, 0);
    PutInt32LE(&b[0], 1);
    PutInt32LE(&b[4], 88);
    PutInt32LE(&b[8], static_cast<int32_t>(n));  // bounds differ from page to page
    PutInt32LE(&b[40], 0x464D4520);
    PutInt32LE(&b[44], 0x10000);
    PutInt32LE(&b[48], 108);
    PutInt32LE(&b[52], 2);
    PutInt32LE(&b[88], 14);
    PutInt32LE(&b[92], 20);
    PutInt32LE(&b[100], 16);
    PutInt32LE(&b[104], 20);
    TMetafile page;
    page.LoadFromBytes(std::move(b));
    return page;
}

// A file made once for the whole program, removed at its end.
struct TTempFile {
    std::string name;
    ~TTempFile() { DeleteFileQuietly(name); }
};

const std::string& ManyPagesFile() {
    static TTempFile file = [] {
        TPRPageList list;
        list.PageData = TPRStream::CreateInMemory(100000).release();
        for (int32_t n = 1; n <= kPages; ++n) {
            list.AppendPage(SmallPage(static_cast<uint32_t>(n)));
        }
        list.CompleteFile();
        TTempFile f{CreateUniqueTemporaryFile(TemporaryFolder(), "PRPbench")};
        list.CopyToFile(f.name);
        return f;
    }();
    return file.name;
}

std::unique_ptr<TPRPageList> OpenManyPages() {
    auto list = std::make_unique<TPRPageList>();
    list->OpenFile(ManyPagesFile());
    return list;
}

void BM_ReadPageInOrder(benchmark::State& state) {
    auto list = OpenManyPages();
    int32_t n = 0;
    for (auto _ : state) {
        n = n % kPages + 1;
        benchmark::DoNotOptimize(list->ReadPage(n));
    }
}
BENCHMARK(BM_ReadPageInOrder)->Unit(benchmark::kMicrosecond);

void BM_ReadPageBackwards(benchmark::State& state) {
    auto list = OpenManyPages();
    int32_t n = kPages + 1;
    for (auto _ : state) {
        n = n > 1 ? n - 1 : kPages;
        benchmark::DoNotOptimize(list->ReadPage(n));
    }
}
BENCHMARK(BM_ReadPageBackwards)->Unit(benchmark::kMicrosecond);

// Every lookup walks from where the last one ended: a third of the file on
// average, one record per page in between.
void BM_ReadPageAtRandom(benchmark::State& state) {
    auto list = OpenManyPages();
    std::mt19937 random(99);
    for (auto _ : state) {
        const auto n = static_cast<int32_t>(random() % kPages) + 1;
        benchmark::DoNotOptimize(list->ReadPage(n));
    }
}
BENCHMARK(BM_ReadPageAtRandom)->Unit(benchmark::kMillisecond)->Iterations(40);

// A sparse file: a header counting pages, then a hole up to the size.
void BM_OpenReport(benchmark::State& state) {
    const int64_t size = state.range(0) << 20;
    TTempFile file{CreateUniqueTemporaryFile(TemporaryFolder(), "PRPbench")};
    {
        PreparedReportHeader header;
        header.PagesInFile = 1000000;
        const THeaderRecord record = header.Encode();
        std::ofstream out(file.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
    if (::truncate(file.name.c_str(), size) != 0) {
        state.SkipWithError("cannot size the file");
        return;
    }
    for (auto _ : state) {
        TPRPageList list;
        list.OpenFile(file.name);
        benchmark::DoNotOptimize(list.StoredPages);
    }
}
BENCHMARK(BM_OpenReport)->ArgName("MiB")->Arg(1)->Arg(1024)->Unit(benchmark::kMicrosecond);

int64_t StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stoll(line.substr(key.size()));
        }
    }
    return -1;
}

void BM_Write500MBThroughPageStream(benchmark::State& state) {
    constexpr int64_t kTotal = 500ll << 20;
    const std::vector<uint8_t> chunk(65536, 0x5A);
    for (auto _ : state) {
        // Resets the peak so that VmHWM tells this run alone.
        std::ofstream("/proc/self/clear_refs") << "5";
        const int64_t startKiB = StatusKiB("VmRSS");
        {
            auto stream = TPRStream::CreateInMemory(100000);
            for (int64_t done = 0; done < kTotal; done += static_cast<int64_t>(chunk.size())) {
                stream->WriteBuffer(chunk.data(), static_cast<int32_t>(chunk.size()));
            }
            benchmark::DoNotOptimize(stream->Size());
        }
        const int64_t peakKiB = StatusKiB("VmHWM");
        state.counters["peak_rss_above_start_MB"] =
            static_cast<double>(peakKiB - startKiB) / 1024.0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
}
BENCHMARK(BM_Write500MBThroughPageStream)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelagon
