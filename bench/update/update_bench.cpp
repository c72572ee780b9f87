// Update costs: the digest of a large download and unpacking a content patch at start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/resource_pack.h"
#include "engine/core/fs.h"
#include "engine/core/sha256.h"
#include "tests/support/zip_writer.h"

namespace {

// A folder of this run's own; each benchmark removes what it wrote (they may run several times).
std::string bench_dir() {
    std::string dir = (std::filesystem::temp_directory_path() / ("tv_update_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    return dir;
}

std::string random_bytes(size_t n, uint64_t seed) {
    std::string out(n, '\0');
    uint64_t x = seed | 1;
    for (auto& c : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char(x & 0xFF);
    }
    return out;
}

// 256 MiB file, digested as a download is once its transfer ends.
void BM_Sha256File256MiB(benchmark::State& state) {
    const std::string path = bench_dir() + "/download.bin";
    const int64_t size = int64_t(256) << 20;
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block = random_bytes(1 << 20, 7);
        for (int i = 0; i < 256; ++i) out.write(block.data(), std::streamsize(block.size()));
    }
    for (auto _ : state) benchmark::DoNotOptimize(eng::sha256_file_hex(path));
    state.SetBytesProcessed(state.iterations() * size);
    std::filesystem::remove(path);
    std::filesystem::remove(bench_dir());
}
BENCHMARK(BM_Sha256File256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 20 MiB patch of 400 packaged files: JSON-like text (deflated) and binary assets (stored as
// their own compression would leave them), unpacked into a fresh folder as each start does.
void BM_UnpackPatch20MiB(benchmark::State& state) {
    const std::string pack = bench_dir() + "/patch.pck";
    std::vector<tvtest::ZipEntry> entries;
    std::string text;
    while (text.size() < 16 * 1024) text += "{\"id\": \"objet\", \"description\": \"Un objet du contenu.\", \"rang\": 3},\n";
    for (int i = 0; i < 200; ++i) entries.push_back({"resources/items/objet_" + std::to_string(i) + ".json", text});
    int64_t total = 200 * int64_t(text.size());
    for (int i = 0; total < (int64_t(20) << 20); ++i) {
        entries.push_back({"assets/textures/t" + std::to_string(i) + ".bin", random_bytes(100 * 1024, uint64_t(i) + 11)});
        total += 100 * 1024;
    }
    if (!tvtest::write_zip(pack, entries)) return state.SkipWithError("the patch could not be written");
    int run = 0;
    for (auto _ : state) {
        const std::string dest = bench_dir() + "/out" + std::to_string(run++);
        std::filesystem::create_directories(dest);
        std::string problem = eng::unpack_resource_pack(pack, dest);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            break;
        }
        state.PauseTiming();
        std::filesystem::remove_all(dest);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * total);
    state.counters["files"] = double(entries.size());
    std::filesystem::remove(pack);
    std::filesystem::remove(bench_dir());
}
BENCHMARK(BM_UnpackPatch20MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
