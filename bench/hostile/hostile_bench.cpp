// Hostile inputs: web replies and peer messages of great depth, many keys or great size, as the
// client parses them and as the peer decoder takes them. Refused inputs show how fast they are
// refused; accepted ones how long they hold the frame. Last, the cost of dropping most keys of a
// large object, as a cache pruned after a hostile reply is.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "engine/core/variant.h"
#include "engine/net/wire.h"

using namespace eng;

namespace {

std::string nested_lists(int64_t depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

std::string object_of_keys(int64_t keys) {
    std::string s = "{";
    for (int64_t i = 0; i < keys; ++i) s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

std::string list_of_size(int64_t bytes) {
    std::string item = "\"" + std::string(62, 'x') + "\"";
    std::string s = "[";
    while (int64_t(s.size()) + int64_t(item.size()) + 2 < bytes) s += (s.size() > 1 ? "," : "") + item;
    return s + "]";
}

void parse(benchmark::State& state, const std::string& text) {
    bool refused = false;
    for (auto _ : state) {
        Variant v = parse_json(text);
        refused = v.is_discarded();
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetLabel(refused ? "refused" : "parsed");
}

void decode(benchmark::State& state, const Variant& value, const wire::Bytes* raw = nullptr) {
    wire::Bytes bytes = raw ? *raw : wire::encode(value);
    bool refused = false;
    for (auto _ : state) {
        Variant out;
        std::string error;
        refused = !wire::decode(bytes.data(), bytes.size(), out, error);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetLabel((refused ? "refused, " : "decoded, ") + std::to_string(bytes.size()) + " bytes");
}

void BM_ReplyDepth(benchmark::State& state) { parse(state, nested_lists(state.range(0))); }
BENCHMARK(BM_ReplyDepth)->Arg(16)->Arg(JSON_MAX_DEPTH)->Arg(JSON_MAX_DEPTH + 1)->Arg(300000)->Unit(benchmark::kMicrosecond);

void BM_ReplyKeys(benchmark::State& state) { parse(state, object_of_keys(state.range(0))); }
BENCHMARK(BM_ReplyKeys)->Arg(100)->Arg(10000)->Arg(60000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReplySize(benchmark::State& state) { parse(state, list_of_size(state.range(0))); }
BENCHMARK(BM_ReplySize)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_PeerKeys(benchmark::State& state) {
    Variant v = Variant::object();
    for (int64_t i = 0; i < state.range(0); ++i) v["k" + std::to_string(i)] = i;
    decode(state, v);
}
BENCHMARK(BM_PeerKeys)->Arg(100)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The most keys one message can hold under the size cap: single-byte keys and values.
void BM_PeerKeysAtTheCap(benchmark::State& state) {
    wire::Bytes raw = {0xdf, 0, 0, 0, 0};
    uint32_t keys = 0;
    for (; raw.size() + 12 < wire::MAX_MESSAGE_BYTES; ++keys) {
        std::string k = std::to_string(keys);
        raw.push_back(uint8_t(0xa0 | k.size()));
        raw.insert(raw.end(), k.begin(), k.end());
        raw.push_back(0x01);
    }
    for (int i = 0; i < 4; ++i) raw[size_t(1 + i)] = uint8_t(keys >> (24 - 8 * i));
    decode(state, Variant(), &raw);
}
BENCHMARK(BM_PeerKeysAtTheCap)->Unit(benchmark::kMillisecond);

void BM_PeerDepth(benchmark::State& state) {
    wire::Bytes raw(size_t(state.range(0)), 0x91);  // lists of one element, nested
    raw.push_back(0x01);
    decode(state, Variant(), &raw);
}
BENCHMARK(BM_PeerDepth)->Arg(wire::MAX_DEPTH)->Arg(wire::MAX_DEPTH + 2)->Arg(200000)->Unit(benchmark::kMicrosecond);

// Dropping keys from a large object, the way a cache is pruned: walking it and removing all but a
// few, removing every key from the front, and removing by key in a scattered order.
Variant keyed_object(int64_t keys) {
    Variant v = Variant::object();
    for (int64_t i = 0; i < keys; ++i) v["k" + std::to_string(i)] = {{"code", i}};
    return v;
}

void drop(benchmark::State& state, const std::function<void(Variant&, int64_t)>& remove) {
    const Variant full = keyed_object(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Variant v = full;
        state.ResumeTiming();
        remove(v, state.range(0));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_DropWhileWalking(benchmark::State& state) {
    drop(state, [](Variant& v, int64_t) {
        for (auto it = v.begin(); it != v.end();) it = it.value()["code"].get<int64_t>() % 3000 ? v.erase(it) : std::next(it);
    });
}
BENCHMARK(BM_DropWhileWalking)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_DropFromTheFront(benchmark::State& state) {
    drop(state, [](Variant& v, int64_t) {
        while (!v.empty()) v.erase(v.begin());
    });
}
BENCHMARK(BM_DropFromTheFront)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_DropByKey(benchmark::State& state) {
    drop(state, [](Variant& v, int64_t keys) {
        for (int64_t i = 0; i < keys; ++i) v.erase("k" + std::to_string((i * 7919) % keys));
    });
}
BENCHMARK(BM_DropByKey)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace
