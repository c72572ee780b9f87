/*
 * Turns game signals into progress on the active quests, which are the first unfinished starter
 * and the day's unfinished dailies. Handlers go through _step, or call set_progress directly when
 * a condition is met outright; set_progress clamps, completes, notifies and requests a save.
 * Completion pays the rewards and may open the next starter. The starter and daily lists point
 * into by_id, so _sort rebuilds them after quests are added.
 */
#include "game/quests/quest_manager.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "engine/core/hash.h"
#include "engine/core/rng.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/core/packaged_records.h"
#include "game/inventory/inventory_manager.h"

namespace tv {

namespace {
QuestManager* g_instance = nullptr;
}

QuestManager::QuestManager() : eng::Node("QuestManager") {
    set_process_mode(eng::ProcessMode::Always);
    g_instance = this;
}

QuestManager::~QuestManager() {
    // Only the registered instance clears the pointer, so destroying an older manager does not
    // unregister a newer one.
    if (g_instance == this) g_instance = nullptr;
}

QuestManager* QuestManager::get() { return g_instance; }

std::string QuestManager::today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

void QuestManager::enter_tree() {
    // Entering the tree again must not connect the signals twice.
    if (!_started) start();
}

void QuestManager::start() {
    _started = true;
    // Comes before the save section is registered, because from_dict keeps only daily ids found in
    // by_id.
    load_packaged();
    if (auto* dm = DiscoveryManager::get())
        dm->discovery_made.connect(this, [this](std::string code) { on_discovery(code); });
    if (auto* inv = InventoryManager::get()) {
        inv->item_added.connect(this, [this](std::string id, int64_t n) { on_item_added(id, n); });
        inv->crafted.connect(this, [this](const RecipeData&, int64_t n) { on_crafted(n); });
    }
    if (auto* gm = GameManager::get()) {
        gm->buildings_changed.connect(this, [this] { on_buildings_changed(); });
        gm->lab_entered.connect(this, [this] { on_lab_entered(); });
    }
    if (auto* sm = SaveManager::get())
        sm->register_section("quests", this,
                             {[this] { return to_dict(); }, [this](const eng::Variant& s) { from_dict(s); },
                              [this] { reset(); }, {}});
    draw_daily(clock());
}

void QuestManager::load_packaged() {
    for (const eng::Variant& v : read_packaged_records(QUESTS_DIR)) {
        QuestData q = QuestData::from_variant(v);
        // A later record with the same id replaces the earlier one.
        if (!q.id.empty()) by_id[q.id] = std::move(q);
    }
    _sort();
}

void QuestManager::add_quest(const QuestData& quest) {
    by_id[quest.id] = quest;
    _sort();
}

void QuestManager::_sort() {
    starters.clear();
    dailies_pool.clear();
    for (const auto& [id, q] : by_id) (q.daily ? dailies_pool : starters).push_back(&q);
    // Stable, so starters with equal order keep their sequence from by_id.
    std::stable_sort(starters.begin(), starters.end(),
                     [](const QuestData* a, const QuestData* b) { return a->order < b->order; });
}

void QuestManager::process(double dt) {
    _timer += dt;
    if (_timer < 1.0) return;
    _timer = 0.0;
    if (daily_day != clock()) draw_daily(clock());
}

std::vector<std::string> QuestManager::roll_for(const std::string& day) const {
    // Seeding from the day's text makes the draw repeatable: the same day and the same pool give
    // the same quests.
    eng::Rng rng(eng::hash64(day));
    std::vector<std::string> pool;
    for (const QuestData* q : dailies_pool) pool.push_back(q->id);
    // Capped at the pool size: each pick is erased to avoid duplicates, so a larger count would
    // end in a modulo by zero.
    size_t wanted = std::min<size_t>(DAILY_COUNT, pool.size());
    std::vector<std::string> out;
    while (out.size() < wanted) {
        size_t i = rng.randi() % pool.size();
        out.push_back(pool[i]);
        pool.erase(pool.begin() + long(i));
    }
    return out;
}

void QuestManager::draw_daily(const std::string& day) {
    // A day already drawn is left alone, but an empty list is drawn again even for the same day.
    if (day == daily_day && !daily_ids.empty()) return;
    // Clears the outgoing dailies so that a quest drawn again on a later day starts from zero.
    for (const std::string& id : daily_ids) {
        progress.erase(id);
        done.erase(id);
    }
    daily_day = day;
    daily_ids = roll_for(day);
    quests_changed.emit();
}

const QuestData* QuestManager::active_starter() const {
    for (const QuestData* q : starters)
        if (!is_done(q->id)) return q;
    return nullptr;
}

std::vector<const QuestData*> QuestManager::daily_quests() const {
    std::vector<const QuestData*> out;
    for (const std::string& id : daily_ids)
        if (auto it = by_id.find(id); it != by_id.end()) out.push_back(&it->second);
    return out;
}

bool QuestManager::is_active(const QuestData& quest) const {
    if (is_done(quest.id)) return false;
    if (quest.daily) return std::find(daily_ids.begin(), daily_ids.end(), quest.id) != daily_ids.end();
    const QuestData* s = active_starter();
    return s && s->id == quest.id;
}

const QuestData* QuestManager::tracked() const {
    if (const QuestData* s = active_starter()) return s;
    for (const QuestData* q : daily_quests())
        if (!is_done(q->id)) return q;
    return nullptr;
}

int64_t QuestManager::get_progress(const QuestData& quest) const {
    if (is_done(quest.id)) return quest.amount;
    auto it = progress.find(quest.id);
    return std::min(it == progress.end() ? 0 : it->second, quest.amount);
}

std::vector<const QuestData*> QuestManager::_actives() const {
    // The result is a snapshot: callers may complete quests while looping over it, and a starter
    // opened meanwhile is not visited in that loop.
    std::vector<const QuestData*> out;
    if (const QuestData* s = active_starter()) out.push_back(s);
    for (const QuestData* q : daily_quests())
        if (!is_done(q->id)) out.push_back(q);
    return out;
}

// A quest with an empty target takes every step of its kind; otherwise the targets must be equal.
void QuestManager::_step(const std::string& kind, const std::string& target, int64_t step) {
    for (const QuestData* q : _actives())
        if (q->kind == kind && (q->target.empty() || q->target == target)) {
            auto it = progress.find(q->id);
            set_progress(*q, (it == progress.end() ? 0 : it->second) + step);
        }
}

void QuestManager::on_discovery(const std::string& code) {
    _step("discover", "", 1);
    auto* dm = DiscoveryManager::get();
    std::string category = dm ? eng::get_string(dm->get_entry(code), "category") : "";
    // The active quests are gathered afresh for this second step, so a starter opened by the first
    // one can already count this discovery.
    _step("scan_category", category, 1);
}

void QuestManager::on_item_added(const std::string& id, int64_t amount) {
    auto* inv = InventoryManager::get();
    // Rewards and items added during crafting do not count as collected. Without the _granting
    // test, a reward could advance the next collect starter, which is already active while rewards
    // are paid.
    if (_granting || (inv && inv->crafting) || amount <= 0) return;
    _step("collect", id, amount);
}

void QuestManager::on_crafted(int64_t times) {
    if (times > 0) _step("craft", "", times);
}

void QuestManager::on_lab_entered() { _step("enter_lab", "", 1); }

void QuestManager::on_buildings_changed() { _apply_build_rule(); }

// Looks at what stands now instead of counting events, so a building put up before its quest
// opened still completes it.
void QuestManager::_apply_build_rule() {
    auto* gm = GameManager::get();
    for (const QuestData* q : _actives())
        if (q->kind == "build" && gm && gm->has_building(q->target)) set_progress(*q, q->amount);
}

void QuestManager::on_chunk_loaded(int cx, int cz) {
    // Distance is the larger of the two axes: chunk (-7, 3) has reach 7. Widening before abs keeps
    // the lowest int from overflowing.
    int64_t reach = std::max(std::abs(int64_t(cx)), std::abs(int64_t(cz)));
    for (const QuestData* q : _actives())
        if (q->kind == "far_chunk" && reach >= q->amount) set_progress(*q, q->amount);
}

void QuestManager::set_progress(const QuestData& quest, int64_t value) {
    // A nested _apply_build_rule may already have finished a quest that an outer loop still holds;
    // this return stops its rewards being paid twice.
    if (is_done(quest.id)) return;
    progress[quest.id] = std::min(value, quest.amount);
    // Completion runs before the signal and the save request, so both come after the quest is
    // marked done and its rewards are added.
    if (value >= quest.amount) _complete(quest);
    quests_changed.emit();
    if (auto* sm = SaveManager::get()) sm->request_save();
}

void QuestManager::_complete(const QuestData& quest) {
    done[quest.id] = true;
    std::string notes;
    _granting = true;
    if (auto* inv = InventoryManager::get())
        for (const auto& [id, n] : quest.rewards) {
            // The note tells what the bag kept, which a full bag can cut short.
            int64_t kept = inv->add(id, n);
            if (!notes.empty()) notes += ", ";
            notes += "+" + std::to_string(kept) + " " + inv->item_name(id);
        }
    _granting = false;
    if (auto* gm = GameManager::get()) gm->toast("Quête terminée : " + quest.title + (notes.empty() ? "" : "  (" + notes + ")"), "success");
    quest_completed.emit(quest.id);
    // The starter just opened may ask for a building that already stands. The recursion ends
    // because each further round needs another quest to be completed.
    if (active_starter()) _apply_build_rule();
}

eng::Variant QuestManager::to_dict() const {
    eng::Variant p = eng::Variant::object();
    for (const auto& [id, n] : progress) p[id] = n;
    eng::Variant d = eng::Variant::object();
    // Only the keys carry meaning; from_dict ignores the stored value.
    for (const auto& [id, on] : done) d[id] = true;
    return {{"progress", p}, {"done", d}, {"daily_day", daily_day}, {"daily_ids", daily_ids}};
}

void QuestManager::from_dict(const eng::Variant& section) {
    progress.clear();
    const eng::Variant& p = eng::get_dict(section, "progress");
    for (auto it = p.begin(); it != p.end(); ++it)
        if (it->is_number()) progress[it.key()] = eng::get_int(p, it.key());
    done.clear();
    const eng::Variant& d = eng::get_dict(section, "done");
    for (auto it = d.begin(); it != d.end(); ++it) done[it.key()] = true;
    daily_day = eng::get_string(section, "daily_day");
    daily_ids.clear();
    for (const eng::Variant& id : eng::get_list(section, "daily_ids"))
        if (id.is_string() && by_id.count(id.get<std::string>())) daily_ids.push_back(id.get<std::string>());
    // The saved ids are restored first so that draw_daily can erase the old day's progress when
    // the day has changed.
    if (daily_day != clock())
        draw_daily(clock());
    else
        quests_changed.emit();
}

void QuestManager::reset() {
    progress.clear();
    done.clear();
    daily_day.clear();
    // Emptying the list gets past draw_daily's early return, so today's set is rolled again.
    daily_ids.clear();
    draw_daily(clock());
}

}  // namespace tv
