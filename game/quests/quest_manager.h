#pragma once
// QuestManager: the quest catalogue, the chain of starter quests followed one after another, the
// three daily quests drawn anew each calendar day, progress from game events, rewards. Saved
// under "quests". It keeps running while the game is paused.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "game/crafting/recipe_data.h"
#include "game/quests/quest_data.h"

namespace tv {

class QuestManager : public eng::Node {
public:
    static constexpr int DAILY_COUNT = 3;
    static inline const std::string QUESTS_DIR = "resources/quests";

    QuestManager();
    ~QuestManager() override;
    static QuestManager* get();

    // Local date "YYYY-MM-DD".
    static std::string today();

    // Reads the packaged quests, connects the events and draws today's dailies (also called when
    // the service enters the tree).
    void start();
    void load_packaged();
    // Adds one quest to the catalogue (the packaged loader and tests).
    void add_quest(const QuestData& quest);

    std::vector<std::string> roll_for(const std::string& day) const;
    void draw_daily(const std::string& day);
    const QuestData* active_starter() const;
    std::vector<const QuestData*> daily_quests() const;
    bool is_active(const QuestData& quest) const;
    const QuestData* tracked() const;
    int64_t get_progress(const QuestData& quest) const;
    bool is_done(const std::string& id) const { return done.count(id) != 0; }

    // --- events ---
    void on_discovery(const std::string& code);
    void on_item_added(const std::string& id, int64_t amount);
    void on_crafted(int64_t times);
    void on_lab_entered();
    void on_buildings_changed();
    // A chunk of the planet scene was loaded (ChunkManager.chunk_loaded; the planet scene connects it).
    void on_chunk_loaded(int cx, int cz);

    void set_progress(const QuestData& quest, int64_t value);

    // --- save section ---
    eng::Variant to_dict() const;
    void from_dict(const eng::Variant& section);
    void reset();

    std::vector<const QuestData*> starters;
    std::vector<const QuestData*> dailies_pool;
    std::map<std::string, QuestData> by_id;
    std::map<std::string, int64_t> progress;
    std::map<std::string, bool> done;
    std::string daily_day;
    std::vector<std::string> daily_ids;
    // The date in use; today() unless a test sets it.
    std::function<std::string()> clock = &QuestManager::today;

    eng::Signal<> quests_changed;
    eng::Signal<std::string> quest_completed;

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    std::vector<const QuestData*> _actives() const;
    void _step(const std::string& kind, const std::string& target, int64_t step);
    void _apply_build_rule();
    void _complete(const QuestData& quest);
    void _sort();

    bool _granting = false;
    double _timer = 0.0;
    bool _started = false;
};

}  // namespace tv
