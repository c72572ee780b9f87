// The anomalies of the departure system placed in space and scanned into the codex, the rocks of
// the asteroid field harvested for quartz, and the cabin console's prompt and action in flight.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "engine/input/input.h"
#include "engine/render/primitives.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/core/game_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/interior/interior.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/network_manager.h"
#include "game/player/player_input.h"
#include "game/ship/cosmos.h"
#include "game/ship/flight.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

// Catalogue records for the departure system become scene nodes, kept in anomaly_nodes with their
// record and position. Each scan step picks the nearest one and, while the interact action is
// held, feeds its progress to the codex, which decides when the discovery is complete. Harvesting
// is separate: one press takes one quartz from a slow ship's nearby rock, which is then marked
// dead rather than removed. The prompt uses the same proximity searches as the actions.
constexpr float HARVEST_REACH = 45.0f;
constexpr float HARVEST_SPEED = 60.0f;
constexpr float ANOMALY_SCALE = 8.0f;

// A service record the flight can place and scan: a text id and an "ANO-" codex code.
bool usable_record(const eng::Variant& record) {
    if (!record.is_object() || !record.contains("id") || !record["id"].is_string()) return false;
    return eng::text::starts_with(eng::get_string(record, "codex_code"), "ANO-");
}

// Five boxes grow and turn with the index, centred on the middle one. The first is 14 x 3 x 6 at
// (-18, -6, -10), the last 34 x 7 x 18 at (18, 6, 10), before the root's scale is applied.
void build_wreck(eng::Node3D& root) {
    auto metal = std::make_shared<eng::StandardMaterial>();
    metal->albedo = {0.3f, 0.32f, 0.36f, 1.0f};
    metal->metallic = 0.6f;
    metal->cast_shadow = false;
    for (int i = 0; i < 5; ++i) {
        const float f = float(i);
        auto mesh = eng::box_mesh({14.0f + 5.0f * f, 3.0f + f, 6.0f + 3.0f * f});
        mesh->surfaces()[0].material = metal;
        auto* part = root.add_new_child<eng::MeshInstance3D>("Wreck", mesh);
        part->set_position({9.0f * f - 18.0f, 3.0f * f - 6.0f, 5.0f * f - 10.0f});
        part->set_rotation({0.7f * f, 1.3f * f, 0.4f * f});
        part->layers = Cosmos::LAYER;
        part->cast_shadow = false;
    }
}

void build_beacon(eng::Node3D& root) {
    auto mesh = eng::cylinder_mesh(1.5f, 3.0f, 22.0f);
    mesh->surfaces()[0].material = Interior::glow_mat({0.2f, 0.85f, 0.95f});
    auto* column = root.add_new_child<eng::MeshInstance3D>("Beacon", mesh);
    column->layers = Cosmos::LAYER;
    column->cast_shadow = false;
    root.add_child(Flight::glow_sphere(7.0f, {0.4f, 1.0f, 0.9f}));
}

void build_cloud(eng::Node3D& root) {
    auto cloud = Flight::glow_sphere(110.0f, {0.7f, 0.35f, 1.0f});
    // The fade needs the concrete material type; with any other type the cloud is still added,
    // just without transparency. This must come before the node is moved into the root.
    auto* mat = dynamic_cast<eng::StandardMaterial*>(cloud->mesh->surfaces()[0].material.get());
    if (mat) {
        mat->transparency = eng::Transparency::Alpha;
        mat->albedo.a = 0.28f;
        mat->emission.a = 0.28f;
    }
    root.add_child(std::move(cloud));
}

}  // namespace

// Record coordinates are multiplied by ANOMALY_SPREAD, with the vertical one flattened to 40 %. A
// record at (0.5, 0.5, 0.5) lies at 0.5, 0.2 and 0.5 of the spread.
eng::Vec3 Flight::anomaly_pos(const eng::Variant& record) {
    const eng::Variant& r = eng::as_dict(record);
    return {float(eng::get_number(r, "x") * ANOMALY_SPREAD), float(eng::get_number(r, "y") * ANOMALY_SPREAD * 0.4),
            float(eng::get_number(r, "z") * ANOMALY_SPREAD)};
}

std::string Flight::point_id(const eng::Variant& record) { return eng::get_string(eng::as_dict(record), "id"); }

void Flight::_spawn_anomalies() {
    auto* um = UniverseManager::get();
    // This runs both at link time and on each anomalies_ready signal, so a filled list must stop
    // it or the anomalies would be placed twice. While no usable record has come, the list stays
    // empty and a later signal tries again.
    if (!um || !anomaly_nodes.empty()) return;
    const eng::Variant records = um->anomalies_for(um->system_of(from_id));
    for (const eng::Variant& record : eng::as_list(records)) {
        if (!usable_record(record)) continue;
        const std::string kind = eng::get_string(record, "kind");
        auto root = std::make_unique<eng::Node3D>("Anomaly");
        // The subtraction is done in double precision and only the difference is narrowed to
        // float.
        root->set_position(eng::Vec3(eng::DVec3(anomaly_pos(record)) - abs_vec()));
        // Only two kinds have a shape of their own; an unknown or absent kind is shown as a cloud.
        if (kind == "wreck") build_wreck(*root);
        else if (kind == "beacon") build_beacon(*root);
        else build_cloud(*root);
        // The scale applies to the children too: the wreck's 14-unit box spans 112 units.
        root->set_scale(eng::Vec3(ANOMALY_SCALE));
        root->add_child(Cosmos::halo(kind == "beacon" ? eng::Vec3(0.3f, 1.0f, 0.9f) : eng::Vec3(0.7f, 0.45f, 1.0f), 0.02f,
                                     2.0f, 0.6f));
        auto* light = root->add_new_child<eng::OmniLight3D>("AnomalyLight");
        light->light_color = {0.4f, 0.9f, 1.0f, 1.0f};
        light->range = 150.0f;
        light->shadow_enabled = false;
        // The light reaches only Cosmos::LAYER, so a part left off that layer would not be lit by
        // it.
        light->light_cull_mask = Cosmos::LAYER;
        // The entry is filled before the move below, which leaves root empty. Its index is what
        // scan_target and scan_tick use.
        anomaly_nodes.push_back({record, eng::Ref<eng::Node3D>(root.get()), root->position()});
        add_child(std::move(root));
    }
}

void Flight::_ask_for_anomalies() {
    auto* um = UniverseManager::get();
    auto* net = NetworkManager::get();
    const int system = um ? um->system_of(from_id) : 0;
    // A system above 0 implies that um is set, so the test order protects the calls through it.
    // Records already held, or being offline, mean no request.
    if (system > 0 && eng::as_list(um->anomalies_for(system)).empty() && net && net->is_online())
        um->fetch_anomalies(system);
}

// Starting from SCAN_RANGE makes the range limit exclusive. The result is -1 when nothing is
// within it, and a tie keeps the earlier entry.
int Flight::nearest_anomaly() const {
    int best = -1;
    float best_d = SCAN_RANGE;
    for (int i = 0; i < int(anomaly_nodes.size()); ++i) {
        const float d = glm::length(anomaly_nodes[i].pos - ship->position());
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

void Flight::_scan(double dt) {
    const bool held = eng::Input::get().gameplay().is_action_pressed("interact") || (input && input->touch_aim);
    const int i = nearest_anomaly();
    // Moving to another anomaly, or out of range, restarts the displayed value. Merely releasing
    // the button keeps it.
    if (i != scan_target) {
        scan_target = i;
        scan_value = 0.0f;
    }
    if (i < 0 || !held) return;
    scan_tick(i, dt);
}

// Returns true only on the step that completes the discovery. scan_value is just the displayed
// share, capped at 1, while the result of add_progress decides completion. A step lasting a
// quarter of SCAN_TIME adds 0.25 to both.
bool Flight::scan_tick(int i, double dt) {
    auto* dm = DiscoveryManager::get();
    if (!dm || i < 0 || i >= int(anomaly_nodes.size())) return false;
    const eng::Variant& record = anomaly_nodes[i].data;
    const std::string code = eng::get_string(record, "codex_code");
    if (dm->is_discovered(code)) return false;
    scan_value = std::min(1.0f, scan_value + float(dt / SCAN_TIME));
    if (!dm->add_progress(code, dt / SCAN_TIME, "space_scan", point_id(record))) return false;
    say(eng::format("Anomalie cataloguée : %s", eng::get_string(dm->get_entry(code), "name", code)));
    return true;
}

// An index of -1 gives false, so the result of nearest_anomaly can be passed in unchecked.
bool Flight::_anomaly_undiscovered(int i) const {
    auto* dm = DiscoveryManager::get();
    return i >= 0 && i < int(anomaly_nodes.size()) && dm &&
           !dm->is_discovered(eng::get_string(anomaly_nodes[i].data, "codex_code"));
}

// Returns the first live rock in list order that is within reach, not the closest. Reach is
// counted from the rock's surface: with a radius of 20, the ship's position must be less than 65
// units from the centre.
int Flight::_near_asteroid() const {
    if (speed() >= HARVEST_SPEED) return -1;
    for (int i = 0; i < int(asteroids.size()); ++i) {
        const Asteroid& a = asteroids[i];
        auto* rock = a.node.get();
        if (a.alive && rock && glm::length(rock->position() - ship->position()) < a.r + HARVEST_REACH) return i;
    }
    return -1;
}

void Flight::interact_fps() {
    if (descent || landing) return;
    if (const int i = _near_asteroid(); i >= 0) {
        auto* inv = InventoryManager::get();
        // A full bag warns by itself; the rock then stays for later.
        if (!inv || inv->add("quartz", 1) < 1) return;
        // Clearing the flag takes the rock out of both the harvest search and the collisions. The
        // node is only hidden and the entry stays, so the other indices do not shift.
        asteroids[i].alive = false;
        if (auto* rock = asteroids[i].node.get()) rock->set_visible(false);
        const std::string name = inv->item_name("quartz");
        say(eng::format("+1 %s", name));
        if (auto* gm = GameManager::get()) gm->toast(eng::format("+1 %s", name), "success");
        return;
    }
    // Without a rock in reach, the action only explains what arrival is waiting for. The states
    // "confirm" and "ready" give no message here.
    if (!has_destination()) return;
    const std::string state = arrival();
    if (state == "wait") {
        say(eng::format("Orbite stable. Arrivée validée par l'Vevazudevaru dans %s.", fmt_time(_journey_remaining())));
    } else if (state == "approach") {
        say(eng::format("Approchez %s et ralentissez (< %d m/s) pour entrer en orbite.", to_name, int(ORBIT_SPEED)));
    }
}

std::string Flight::prompt_fps() const {
    if (landing) return "";
    if (descent)
        return eng::format("Descente guidée : %d m/s, altitude %s (Poussée / Frein = vitesse)", int(desc_speed),
                           fmt_dist(std::max(0.0f, sky().alt)));
    // An anomaly already in the codex fails this test, which lets the harvest prompt below appear
    // beside it.
    if (const int i = nearest_anomaly(); _anomaly_undiscovered(i))
        return eng::format("Scanner l'anomalie (maintenir)  %d %%", int(scan_value * 100.0f));
    if (_near_asteroid() >= 0) return "Récolter l'astéroïde";
    return "";
}

}  // namespace tv
