// In-process cost of one conversion, from the file's bytes in memory to the sixteen lines.
#include <benchmark/benchmark.h>

#include <cstring>

#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"
#include "tests/CoreAsText.h"

namespace {

// The picture is read on the first call and the same bytes are handed out by reference afterwards.
// Callers fetch them before their timed loop, so reading the file stays out of the figures.
const std::vector<std::uint8_t>& exampleBytes() {
    // TAMRILO_EXAMPLES has to be a string literal, as it is joined to the file name at compile
    // time.
    static const std::vector<std::uint8_t> bytes =
        tamrilo::readPictureFile(TAMRILO_EXAMPLES "/tamrilo.pcx").bytes;
    return bytes;
}

// One load into a fresh store and an empty text: decode, points, sixteen lines.
void BM_WholeConversion(benchmark::State& state) {
    const auto& bytes = exampleBytes();
    for (auto _ : state) {
        // Built anew in each pass, so constructing and destroying both objects counts towards the
        // time.
        tamrilo::ImageStore store;
        tamrilo::LineMemo memo;
        tamrilo::decodePcx(bytes, store, memo);
        tamrilo::GPrint(store, memo);
        benchmark::DoNotOptimize(memo.lines().data());
    }
}
BENCHMARK(BM_WholeConversion);

void BM_DecodeAndPoints(benchmark::State& state) {
    const auto& bytes = exampleBytes();
    // One store serves all passes here, unlike in the whole conversion; only the memo is fresh
    // each time.
    tamrilo::ImageStore store;
    for (auto _ : state) {
        tamrilo::LineMemo memo;
        tamrilo::decodePcx(bytes, store, memo);
        benchmark::DoNotOptimize(&store);
        // Makes the compiler treat the store's contents as read, so the writes to it cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodeAndPoints);

void BM_PointsOnly(benchmark::State& state) {
    tamrilo::ImageStore store;
    // 0x5A is 01011010 in binary, four bits set and four clear in every byte.
    store.B.fill(0x5A);
    for (auto _ : state) {
        tamrilo::rebuildPoints(store);
        benchmark::DoNotOptimize(&store);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PointsOnly);

void BM_SixteenLines(benchmark::State& state) {
    tamrilo::ImageStore store;
    tamrilo::LineMemo memo;
    // Decoded once ahead of the loop, so only gprintLines is timed.
    tamrilo::decodePcx(exampleBytes(), store, memo);
    for (auto _ : state) {
        auto lines = tamrilo::gprintLines(store);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_SixteenLines);

// The floor: copying the file's bytes and writing 7680 points without decoding anything.
void BM_PlainCopy(benchmark::State& state) {
    const auto& bytes = exampleBytes();
    std::vector<std::uint8_t> copy(bytes.size());
    bool points[240][32];
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // The fill value comes from the copy, which ties the memset to the memcpy before it; the
        // file must be longer than 200 bytes.
        std::memset(points, copy[200], sizeof points);
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(&points[0][0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopy);

}  // namespace

// Supplies main, which runs what BENCHMARK has registered; a function without that line is not
// run.
BENCHMARK_MAIN();
