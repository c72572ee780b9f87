/*
 * Attaches creatures to scannable objects and carries the player's health through hits, knock-outs
 * and recovery. Living creatures are looked up in their scene group on each query, so no list has
 * to be kept in step with deletions. Creatures report contact through hurt, which may end in
 * knock_out; repel and knock_out act on them only by setting timers that their own think obeys.
 */
#include "game/creatures/creature_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/creatures/creature.h"
#include "game/inventory/inventory_manager.h"
#include "game/scanner/scannable_object.h"
#include "game/scanner/scanner.h"
#include "game/core/world_host.h"

namespace tv {

Creature* CreatureManager::try_attach(ScannableObject& object) {
    if (active_count() >= max_active) return nullptr;
    auto creature = std::make_unique<Creature>();
    creature->manager = this;
    object.creature = true;
    return static_cast<Creature*>(object.add_child(std::move(creature)));
}

std::vector<Creature*> CreatureManager::_living() const {
    std::vector<Creature*> out;
    if (!tree()) return out;
    for (auto* n : tree()->get_nodes_in_group(Creature::GROUP))
        if (auto* c = dynamic_cast<Creature*>(n); c && !c->is_queued_for_deletion()) out.push_back(c);
    return out;
}

int CreatureManager::active_count() const { return int(_living().size()); }

std::vector<Creature*> CreatureManager::threats() const {
    auto out = _living();
    std::erase_if(out, [](Creature* c) { return !c->is_hostile() || !c->chasing; });
    return out;
}

int CreatureManager::repel(const eng::Vec3& origin, float radius, double seconds) {
    int count = 0;
    for (auto* c : _living()) {
        if (!c->is_hostile() || !c->obj || glm::length(c->obj->global_position() - origin) > radius) continue;
        c->repel_t = seconds;
        // Calm outlasts the retreat: a 5 s pulse gives 5 s of fleeing, then 4 s without hunting.
        c->calm_t = seconds + REPEL_EXTRA_CALM;
        ++count;
    }
    return count;
}

void CreatureManager::hurt(double amount) {
    health = std::max(health - amount, 0.0);
    // Each hit restarts the wait before health regenerates.
    _since_hit = 0.0;
    health_changed.emit(health);
    if (health <= 0.0) knock_out();
}

std::map<std::string, int64_t> CreatureManager::knock_out() {
    std::map<std::string, int64_t> lost;
    if (auto* inv = InventoryManager::get()) {
        for (const auto& id : LOSABLE) {
            auto it = inv->items.find(id);
            if (it == inv->items.end()) continue;
            // Rounding down spares small stocks: 10 loses 3, while 2 gives 0.7 and loses nothing.
            const auto n = int64_t(std::floor(double(it->second) * LOSS_RATIO));
            if (n <= 0) continue;
            it->second -= n;
            lost[id] = n;
        }
        inv->inventory_changed.emit();
    }
    // Health is restored before listeners are told, so they receive 50 here, not 0.
    health = WAKE_HEALTH;
    _since_hit = 0.0;
    health_changed.emit(health);
    _wake_at_ship();
    // Applies to every living creature, so hunters near the ship also hold off for 8 s.
    for (auto* c : _living()) c->calm_t = KNOCK_OUT_CALM;
    if (auto* gm = GameManager::get()) gm->toast(KNOCK_OUT_TEXT, "warning");
    knocked_out.emit(lost);
    return lost;
}

void CreatureManager::_wake_at_ship() {
    if (world) world->place_player_by_ship(WAKE_OFFSET_X, WAKE_OFFSET_Z, WAKE_LIFT);
}

void CreatureManager::follow_pulses(Scanner& scanner) {
    scanner.pulse_emitted.connect(this, [this](eng::Vec3 origin) {
        repel(origin, Scanner::REPEL_RADIUS, Scanner::REPEL_SECONDS);
    });
}

bool CreatureManager::is_night() const { return world && world->is_night(); }

void CreatureManager::process(double dt) {
    _since_hit += dt;
    if (health < MAX_HEALTH && _since_hit > REGEN_DELAY) {
        // Recovery from 50 to 100 takes about 33 s once the delay has passed, with a signal on
        // each frame of it.
        health = std::min(MAX_HEALTH, health + REGEN_RATE * dt);
        health_changed.emit(health);
    }
}

}  // namespace tv
