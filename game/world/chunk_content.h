#pragma once
// What stands in each 64 m chunk: resources, loot signals, creatures and rare points of interest.
// On a service planet while signed in the content is fetched and kept in a per-planet LRU cache
// file; otherwise (or when the service is slow) it is generated from the seed. The spawn tables
// below are also the codex's knowledge of where things are found.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/rng.h"
#include "engine/core/variant.h"

namespace tv {

class Terrain;

class ChunkContent : public eng::Node {
public:
    static constexpr int MAX_CACHED = 800;
    static constexpr double TIMEOUT = 6.0;
    static constexpr int MAX_PENDING = 3;
    static constexpr double SAVE_DELAY = 15.0;
    static constexpr int64_t MAX_CACHE_FILE_BYTES = 64 * 1024 * 1024;  // a longer cache counts as damaged

    ChunkContent() : eng::Node("ChunkContent") {}

    std::string cache_path;
    const Terrain* terrain = nullptr;

    eng::Signal<int, int> content_ready;

    static std::string key(int cx, int cz);
    bool can_fetch() const;
    eng::Variant cached(int cx, int cz) const;
    void store(int cx, int cz, const eng::Variant& record);
    void check_version(const std::string& version);
    bool request(int cx, int cz);
    bool is_waiting(int cx, int cz) const;
    eng::Variant local(int cx, int cz) const;

    void enter_tree() override;
    void exit_tree() override;
    void process(double dt) override;

    struct ResourceRow {
        std::string_view code;
        int biome;  // -1: any biome
        double weight;
        std::string_view rarity;
    };
    struct LootRow {
        std::string_view code;
        double weight;
        std::string_view rarity;
    };
    struct CreatureRow {
        std::string_view code;
        int biome;
        std::string_view rarity;
    };
    struct StarterRow {
        std::string_view code;
        double x, z;
    };
    struct RespawnRow {
        std::string_view rarity;
        double seconds;
    };

    static constexpr std::array<ResourceRow, 6> RESOURCES{{
        {"FLO-0001", 0, 5.0, "common"},
        {"FLO-0002", 1, 5.0, "uncommon"},
        {"MIN-0001", -1, 4.0, "uncommon"},
        {"MIN-0002", 2, 3.0, "rare"},
        {"FLO-0003", 0, 1.5, "rare"},
        {"MIN-0003", 1, 0.8, "epic"},
    }};
    static constexpr std::array<LootRow, 3> LOOT{{
        {"MAT-0001", 5.0, "uncommon"},
        {"REC-0901", 5.0, "common"},
        {"TEC-0001", 1.0, "rare"},
    }};
    static constexpr std::array<CreatureRow, 3> CREATURES{{
        {"FAU-0002", 0, "rare"},
        {"FAU-0001", 1, "common"},
        {"FAU-0003", 2, "epic"},
    }};
    static constexpr std::array<StarterRow, 6> STARTERS{{
        {"FLO-0001", 5, 6},
        {"FLO-0001", -6, 8},
        {"MIN-0001", 7, -5},
        {"FAU-0002", -14, -10},
        {"STR-0001", 12, -58},
        {"ANO-0001", -24, 46},
    }};
    static constexpr std::array<RespawnRow, 5> RESPAWN{{
        {"common", 150}, {"uncommon", 300}, {"rare", 600}, {"epic", 1200}, {"legendary", 1800},
    }};

    // Regrowth delay of a rarity; 300 s for a rarity outside the table.
    static constexpr double respawn_seconds(std::string_view rarity) {
        for (const auto& r : RESPAWN)
            if (r.rarity == rarity) return r.seconds;
        return 300.0;
    }

private:
    friend struct AccessKey;

    template <class Table>
    static const typename Table::value_type& _weighted(eng::Rng& rng, const Table& table);
    bool _save();
    bool _load();
    void _on_universe_response(const std::string& tag, int status, const eng::Variant& data);
    std::string _planet_key() const;
    std::string _request_key(int cx, int cz) const;
    void _schedule_save();
    void _add_item(eng::Variant& items, std::string_view kind, std::string_view code, double x, double z) const;

    eng::Variant _cache = eng::Variant::object();     // planet key -> chunk key -> record, oldest first
    eng::Variant _versions = eng::Variant::object();  // planet key -> content version
    std::map<std::string, double> _pending;           // "planet:cx:cz" -> seconds left
    bool _dirty = false;
    double _save_in = 0.0;
};

template <class Table>
const typename Table::value_type& ChunkContent::_weighted(eng::Rng& rng, const Table& table) {
    double total = 0.0;
    for (const auto& row : table) total += row.weight;
    double roll = double(rng.randf()) * total;
    for (const auto& row : table) {
        roll -= row.weight;
        if (roll < 0.0) return row;
    }
    return table[0];
}

}  // namespace tv
