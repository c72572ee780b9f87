#pragma once
// What stands in each 64 m chunk: resources, loot signals, creatures and rare points of interest.
// On a service planet while signed in the content is fetched and kept in a per-planet LRU cache
// file; otherwise (or when the service is slow) it is generated from the seed, by the spawn tables
// of discovery/spawn_tables.h.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/rng.h"
#include "engine/core/variant.h"
#include "game/discovery/spawn_tables.h"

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

    // The spawn tables, kept where the codex reads them too.
    using ResourceRow = spawn::ResourceRow;
    using LootRow = spawn::LootRow;
    using CreatureRow = spawn::CreatureRow;
    using StarterRow = spawn::StarterRow;
    using RespawnRow = spawn::RespawnRow;
    static constexpr const auto& RESOURCES = spawn::RESOURCES;
    static constexpr const auto& LOOT = spawn::LOOT;
    static constexpr const auto& CREATURES = spawn::CREATURES;
    static constexpr const auto& STARTERS = spawn::STARTERS;
    static constexpr const auto& RESPAWN = spawn::RESPAWN;
    static constexpr double respawn_seconds(std::string_view rarity) { return spawn::respawn_seconds(rarity); }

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
