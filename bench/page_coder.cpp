// Page coder throughput, encode and decode, on 1 MiB of EMF pages and 1 MiB
// of random bytes: once over a plain memory stream, once through a page
// stream in memory (one locked stream call per coded byte, as the page list
// codes its bodies).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "page_store/pr_compress.h"
#include "page_store/pr_stream.h"
#include "platform/streams/memory_stream.h"

namespace pelagon {
namespace {

// Measures the coder on two inputs of exactly this size, 1,048,576 bytes, each over two kinds of
// stream. Input builds both data sets on its first call, which the benchmarks make before their
// timed loops, and MakeStream picks the stream from the second argument. Encode is shared:
// BM_Encode times it, while BM_Decode uses it once as preparation and then times only the way
// back. Decoding ends with a comparison against the input, so a coder that loses data reports an
// error instead of a speed.
constexpr size_t kInput = 1u << 20;
using Bytes = std::vector<uint8_t>;

// Real pages from the shared EMF corpus, concatenated and repeated to 1 MiB.
Bytes EmfData() {
    Bytes out;
    const std::filesystem::path folder =
        std::filesystem::path(PELAGON_SHARED_DIR) / "emf-corpus/files/office";
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            files.push_back(e.path());
        }
    }
    // The directory iterator gives no fixed order; sorting keeps the input the same from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        if (out.size() >= kInput) {
            break;
        }
        std::ifstream in(f, std::ios::binary);
        out.insert(out.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (out.empty()) {
        // No corpus: polyline-like records with small coordinates.
        for (uint32_t i = 0; out.size() < kInput; ++i) {
            // Each record has 20 bytes, of which two vary: for i = 20 they are 20 and 2. It takes
            // 52,429 records to reach 1,048,580 bytes, and the final resize cuts off the last 4.
            const uint8_t rec[] = {
                0x57, 0, 0, 0, 0x2C, 0, 0, 0, uint8_t(i), 0, 0, 0, uint8_t(i >> 3),
                1,    0, 0, 4, 0,    0, 0};
            out.insert(out.end(), rec, rec + sizeof rec);
        }
    }
    const size_t have = out.size();
    while (out.size() < kInput) {
        out.insert(out.end(), out.begin(),
                   out.begin() + static_cast<std::ptrdiff_t>(std::min(have, kInput - out.size())));
    }
    out.resize(kInput);
    return out;
}

Bytes RandomData() {
    Bytes out(kInput);
    // The fixed seed gives the same bytes in every run, so results can be compared.
    std::mt19937 random(12345);
    for (auto& b : out) {
        b = static_cast<uint8_t>(random());
    }
    return out;
}

const Bytes& Input(int64_t kind) {
    static const Bytes emf = EmfData();
    static const Bytes random = RandomData();
    return kind == 0 ? emf : random;
}

std::unique_ptr<TStream> MakeStream(bool throughPageStream) {
    if (throughPageStream) {
        // The largest possible limit keeps the page stream from spilling to a file, so only the
        // cost of its calls is added.
        return TPRStream::CreateInMemory(INT32_MAX);
    }
    return std::make_unique<TMemoryStream>();
}

void Encode(const Bytes& in, TStream& out) {
    TPRCompress coder(out, true);
    for (const uint8_t b : in) {
        coder.EncodeByte(b);
    }
    // Must follow the last byte, before the stream's size is taken or its content decoded.
    coder.Finish();
}

void BM_Encode(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    const bool pageStream = state.range(1) != 0;
    int32_t coded = 0;
    for (auto _ : state) {
        // A fresh stream for each iteration; creating and freeing it is part of the measured time.
        auto out = MakeStream(pageStream);
        Encode(in, *out);
        coded = out->Size();
        benchmark::DoNotOptimize(coded);
    }
    // Counts uncoded bytes, as BM_Decode does too, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(in.size()));
    // For example, 524,288 coded bytes for the 1 MiB input give 4 bits per byte; 8 would mean no
    // gain.
    state.counters["coded_bits_per_byte"] = 8.0 * coded / static_cast<double>(in.size());
}

void BM_Decode(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    const bool pageStream = state.range(1) != 0;
    auto coded = MakeStream(pageStream);
    Encode(in, *coded);
    Bytes out(in.size());
    for (auto _ : state) {
        // The encoder, or the iteration before, leaves the position behind the coded data, and
        // each new decoder has to start at the first byte.
        coded->SetPosition(0);
        TPRCompress coder(*coded, false);
        for (auto& b : out) {
            coder.DecodeByte(b);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Done after the loop so that it costs no measured time; it checks what the last iteration
    // decoded.
    if (out != in) {
        state.SkipWithError("decoded bytes differ");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(in.size()));
}

// Args: data (0 EMF pages, 1 random), stream (0 memory stream, 1 page stream).
BENCHMARK(BM_Encode)
    ->ArgNames({"random_bytes", "page_stream"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)
    ->ArgNames({"random_bytes", "page_stream"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelagon
