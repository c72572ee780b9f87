// The shared ship's state on the wire: a full dictionary with four players aboard (every lever
// pressed, every crew position known), built and encoded as the host sends it ten times a second,
// and decoded and applied as each crew member takes it. The "bytes" counter is its size on the wire.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/net/wire.h"
#include "game/ship/ship_state.h"
#include "tests/game/ship/full_ship_state.h"

namespace {

void BM_ShipStateEncode(benchmark::State& state) {
    const tv::ShipState ship = tvtest::full_ship_state();
    size_t size = 0;
    for (auto _ : state) {
        eng::wire::Bytes bytes = eng::wire::encode(ship.to_dict());
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_ShipStateEncode);

void BM_ShipStateDecode(benchmark::State& state) {
    const eng::wire::Bytes bytes = eng::wire::encode(tvtest::full_ship_state().to_dict());
    tv::ShipState crew;
    for (auto _ : state) {
        eng::Variant d;
        std::string error;
        if (!eng::wire::decode(bytes.data(), bytes.size(), d, error)) state.SkipWithError(error.c_str());
        crew.apply_dict(d);
        benchmark::DoNotOptimize(crew.aboard.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ShipStateDecode);

// The two halves apart: the dictionary alone, without the codec.
void BM_ShipStateToDict(benchmark::State& state) {
    const tv::ShipState ship = tvtest::full_ship_state();
    for (auto _ : state) benchmark::DoNotOptimize(ship.to_dict());
}
BENCHMARK(BM_ShipStateToDict);

void BM_ShipStateApplyDict(benchmark::State& state) {
    const eng::Variant d = tvtest::full_ship_state().to_dict();
    tv::ShipState crew;
    for (auto _ : state) {
        crew.apply_dict(d);
        benchmark::DoNotOptimize(crew.aboard.data());
    }
}
BENCHMARK(BM_ShipStateApplyDict);

}  // namespace
