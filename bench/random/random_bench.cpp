// Costs of the deterministic generators that world generation leans on.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/hash.h"
#include "engine/core/noise.h"
#include "engine/core/rng.h"
#include "engine/core/sha256.h"

namespace {

// Times the noise, random number and hash routines, one call per iteration, and hands each result
// to DoNotOptimize so the compiler cannot drop the call. The noise benchmarks step x by 0.37 so
// that successive calls sample different points, and take their octave count, 1 or 5, from the
// argument. The generators start from a fixed seed and carry their state from one iteration to the
// next.
void BM_Noise2(benchmark::State& state) {
    eng::Noise n;
    n.octaves = int(state.range(0));
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n.get2(x, 17.25f));
        x += 0.37f;
    }
}
BENCHMARK(BM_Noise2)->Arg(1)->Arg(5);

void BM_Noise3(benchmark::State& state) {
    eng::Noise n;
    n.octaves = int(state.range(0));
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n.get3(x, 17.25f, -3.5f));
        x += 0.37f;
    }
}
BENCHMARK(BM_Noise3)->Arg(1)->Arg(5);

void BM_RngRandf(benchmark::State& state) {
    eng::Rng rng(1);
    for (auto _ : state) benchmark::DoNotOptimize(rng.randf());
}
BENCHMARK(BM_RngRandf);

void BM_RngRandfn(benchmark::State& state) {
    eng::Rng rng(1);
    for (auto _ : state) benchmark::DoNotOptimize(rng.randfn());
}
BENCHMARK(BM_RngRandfn);

void BM_Hash64(benchmark::State& state) {
    std::string s = "planet_4242:creature";
    for (auto _ : state) benchmark::DoNotOptimize(eng::hash64(s));
}
BENCHMARK(BM_Hash64);

void BM_Sha256OneMegabyte(benchmark::State& state) {
    std::string data(1 << 20, 'x');
    for (auto _ : state) benchmark::DoNotOptimize(eng::sha256_hex(data));
    // Adds throughput to the report: 100 iterations count as 100 x 1,048,576 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Sha256OneMegabyte);

}  // namespace
