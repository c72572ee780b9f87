/*
 * Tests a map that keeps insertion order and finds entries by key, chiefly while keys are removed.
 * Each pattern in removals() erases keys in its own way and returns the numbers that should
 * remain. One test runs the patterns at several sizes and passes that list to expect_holds;
 * another runs them on a large map and counts the work through Counted. The last one asks the same
 * order and lookups of Variant objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/indexed_map.h"
#include "engine/core/rng.h"
#include "engine/core/variant.h"

namespace {

// A value that counts how often values are copied or moved, to see how much work removals do.
struct Counted {
    // One counter serves all instances, so it is reset just before the stretch to be measured.
    static inline int64_t shifts = 0;
    int value = 0;
    Counted() = default;
    explicit Counted(int v) : value(v) {}
    Counted(const Counted& o) : value(o.value) { ++shifts; }
    Counted(Counted&& o) noexcept : value(o.value) { ++shifts; }
    Counted& operator=(const Counted& o) {
        value = o.value;
        ++shifts;
        return *this;
    }
    Counted& operator=(Counted&& o) noexcept {
        value = o.value;
        ++shifts;
        return *this;
    }
    // Needed to compare whole maps; the counter plays no part in it.
    bool operator==(const Counted& o) const { return value == o.value; }
};

using eng::Variant;
using Map = eng::IndexedMap<std::string, Counted>;

// Key "k" plus i goes with value i throughout, so expect_holds can tell from the value alone which
// key belongs to it.
std::string key(int i) { return "k" + std::to_string(i); }

Map map_of(int keys) {
    Map m;
    for (int i = 0; i < keys; ++i) m.emplace(key(i), Counted(i));
    return m;
}

// The map holds exactly `expected`, in that order, each key found with its own value.
void expect_holds(const Map& m, const std::vector<int>& expected, int all_keys) {
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next step.
    ASSERT_EQ(m.size(), expected.size());
    std::vector<int> seen;
    for (const auto& [k, v] : m) {
        EXPECT_EQ(k, key(v.value));
        seen.push_back(v.value);
    }
    ASSERT_EQ(seen, expected);
    // Marks each key as kept or removed, so that removed keys are looked up too: a stale index
    // entry would show as a key still found.
    std::vector<bool> kept(size_t(all_keys), false);
    for (int i : expected) kept[size_t(i)] = true;
    for (int i = 0; i < all_keys; ++i) {
        auto it = m.find(key(i));
        ASSERT_EQ(it != m.end(), bool(kept[size_t(i)])) << key(i);
        if (it != m.end()) {
            EXPECT_EQ(it->second.value, i);
        }
    }
    // Stepping back from the end must land on the last entry that remains, even if entries after
    // it were removed.
    if (!expected.empty()) {
        EXPECT_EQ(std::prev(m.end())->second.value, expected.back());
    }
}

struct Removal {
    const char* name;
    // Removes keys from the map and answers which of 0..n-1 remain, in order.
    std::function<std::vector<int>(Map&, int n)> run;
};

// Lists 0 to n - 1 in ascending order without the numbers the predicate picks. A predicate that is
// always false gives them all.
std::vector<int> all_but(int n, const std::function<bool(int)>& removed) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        if (!removed(i)) out.push_back(i);
    return out;
}

const std::vector<Removal>& removals() {
    static const std::vector<Removal> table = {
        {"every key from the front", [](Map& m, int) {
             while (!m.empty()) m.erase(m.begin());
             return std::vector<int>{};
         }},
        {"every key from the back", [](Map& m, int) {
             while (!m.empty()) m.erase(std::prev(m.end()));
             return std::vector<int>{};
         }},
        {"all but every tenth while walking", [](Map& m, int n) {
             // erase returns the entry after the removed one, so the walk steps on by itself only
             // past entries it keeps, here 0, 10, 20 and so on.
             for (auto it = m.begin(); it != m.end();) it = it->second.value % 10 ? m.erase(it) : std::next(it);
             return all_but(n, [](int i) { return i % 10 != 0; });
         }},
        {"by key in a shuffled order, keeping a third", [](Map& m, int n) {
             std::vector<int> order = all_but(n, [](int) { return false; });
             eng::Rng rng(7);
             // Shuffles by swapping each place with a random one at or before it. The fixed seed
             // gives the same order in each run.
             for (int i = n - 1; i > 0; --i) std::swap(order[size_t(i)], order[size_t(rng.randi_range(0, i))]);
             for (int i : order)
                 if (i % 3) {
                     EXPECT_EQ(m.erase(key(i)), 1u);
                 }
             // This key was never in the map, so the count is 0.
             EXPECT_EQ(m.erase(key(n)), 0u);
             return all_but(n, [](int i) { return i % 3 != 0; });
         }},
        {"a range in the middle", [](Map& m, int n) {
             // Keeps the first and last quarter: with n = 40, keys 10 to 29 go and the returned
             // iterator stands at 30. With n = 1 the only key goes and the iterator is the end.
             auto first = std::next(m.begin(), n / 4), last = std::next(m.begin(), n - n / 4);
             auto after = m.erase(first, last);
             if (after != m.end()) {
                 EXPECT_EQ(after->second.value, n - n / 4);
             }
             return all_but(n, [n](int i) { return i >= n / 4 && i < n - n / 4; });
         }},
        {"the last key removed and added again, many times", [](Map& m, int n) {
             // With n = 2000 this makes 6000 rounds, which would show removed places piling up.
             for (int round = 0; round < 3 * n; ++round) {
                 m.erase(key(n - 1));
                 m.emplace(key(n - 1), Counted(n - 1));
             }
             return all_but(n, [](int) { return false; });
         }},
        {"every other key removed then added back at the end", [](Map& m, int n) {
             // A key added back counts as new and goes last: n = 5 leaves 1, 3, 0, 2, 4.
             for (int i = 0; i < n; i += 2) m.erase(key(i));
             for (int i = 0; i < n; i += 2) m.emplace(key(i), Counted(i));
             std::vector<int> out;
             for (int i = 1; i < n; i += 2) out.push_back(i);
             for (int i = 0; i < n; i += 2) out.push_back(i);
             return out;
         }},
    };
    return table;
}

TEST(IndexedMap, RemovalsKeepOrderAndTheIndexRight) {
    for (int n : {1, 5, 12, 13, 40, 2000}) {
        for (const Removal& r : removals()) {
            SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(n) + " keys");
            Map m = map_of(n);
            std::vector<int> kept = r.run(m, n);
            expect_holds(m, kept, n);
            // A copy made after removals needs an index that fits its own entries.
            Map copy = m;
            expect_holds(copy, kept, n);
            EXPECT_TRUE(copy == m);
            // What is left keeps working: a new key goes last and is found.
            m.emplace(key(n), Counted(n));
            kept.push_back(n);
            expect_holds(m, kept, n + 1);
        }
    }
}

// Removing keys must not move the keys that stay once per removal: that made dropping a large
// cache take seconds.
TEST(IndexedMap, RemovalsMoveEachKeptValueAFewTimesAtMost) {
    const int n = 20000;
    for (const Removal& r : removals()) {
        SCOPED_TRACE(r.name);
        Map m = map_of(n);
        // Building the map moves values too, so the count starts after it.
        Counted::shifts = 0;
        r.run(m, n);
        // The bound grows with n: 8 * 20000 is 160000. Closing the gap after each removal from the
        // front would take about n * n / 2, or 200 million moves.
        EXPECT_LE(Counted::shifts, 8 * n);
    }
}

TEST(IndexedMap, VariantObjectsWalkAndEraseAcrossRemovedPlaces) {
    Variant v = Variant::object();
    for (int i = 0; i < 100; ++i) v[key(i)] = i;
    // Keeps the multiples of 7 from 0 to 98, fifteen keys.
    for (auto it = v.begin(); it != v.end();) it = it.value().get<int>() % 7 ? v.erase(it) : std::next(it);
    std::vector<std::string> keys;
    for (const auto& [k, value] : v.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"k0", "k7", "k14", "k21", "k28", "k35", "k42", "k49", "k56", "k63",
                                              "k70", "k77", "k84", "k91", "k98"}));
    // Comparing the JSON as text checks the order of the keys as well as their values.
    EXPECT_EQ(eng::to_json(eng::parse_json(eng::to_json(v))), eng::to_json(v));
    EXPECT_EQ(Variant::from_msgpack(Variant::to_msgpack(v)), v);
    // The size and the lookup of k98 show that entries and index both came along.
    Variant moved = std::move(v);
    EXPECT_EQ(moved.size(), 15u);
    EXPECT_EQ(eng::get_int(moved, "k98", -1), 98);
}

}  // namespace
