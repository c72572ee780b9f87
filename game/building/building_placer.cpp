/*
 * Carries a building from choice to construction. start checks lock and cost and makes a ghost;
 * process moves the ghost to the preview position and colours it by the answer of check; confirm
 * hands the position to place_at, which checks again, pays, and then either asks the server or
 * builds locally. Checks return an empty string when the spot is allowed and a text for the player
 * otherwise. Existing buildings come from GameManager's list, limited to the planet on display.
 */
#include "game/building/building_placer.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/math/variant_math.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/building/base_piece.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/world_host.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "game/player/character_manager.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

// Brings an angle into the range from 0 up to but not including TAU: minus a quarter turn becomes
// three quarters.
float wrap_turn(float angle) {
    float a = std::fmod(angle, TAU);
    if (a < 0.0f) a += TAU;
    // Adding TAU to a tiny negative angle can round to TAU itself, which has to count as 0.
    return a >= TAU ? 0.0f : a;
}

float horizontal(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

int displayed_planet() {
    const UniverseManager* um = UniverseManager::get();
    return um ? um->displayed_planet : 0;
}

// A building entry of the planet on display (an entry without a planet counts as on it).
bool on_displayed_planet(const eng::Variant& entry) {
    const eng::Variant& d = eng::as_dict(entry);
    if (!d.contains("planet") || !d["planet"].is_number()) return true;
    return eng::get_int(d, "planet") == displayed_planet();
}

eng::Vec3 entry_position(const eng::Variant& entry) {
    eng::Vec3 p(0.0f);
    eng::variant_to_vec3(eng::get_list(entry, "pos"), p);
    return p;
}

// Runs fn in list order with no early stop, so callers that need one hit keep a flag or the first
// reason.
template <class F>
void each_entry(F&& fn) {
    auto* gm = GameManager::get();
    if (!gm) return;
    for (const eng::Variant& entry : eng::as_list(gm->buildings))
        if (on_displayed_planet(entry)) fn(entry);
}

const BuildingData* record_of(const eng::Variant& entry) {
    auto* inv = InventoryManager::get();
    return inv ? inv->building_by_id(eng::get_string(entry, "type")) : nullptr;
}

// Highest minus lowest terrain height on the circle of radius r around the position.
float slope_span(const WorldHost& w, const eng::Vec3& position, float r) {
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    // Only the rim is sampled, so a bump in the middle does not count; rim heights from 4 to 5.5
    // give 1.5.
    for (int i = 0; i < BuildingPlacer::SLOPE_SAMPLES; ++i) {
        const float a = float(i) * TAU / float(BuildingPlacer::SLOPE_SAMPLES);
        const float h = w.height_at(position.x + r * std::cos(a), position.z + r * std::sin(a));
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    return hi - lo;
}

bool scannable_within(const eng::SceneTree* tree, const eng::Vec3& position, float r) {
    if (!tree) return false;
    for (eng::Node* n : tree->get_nodes_in_group("scannable"))
        if (auto* n3 = dynamic_cast<eng::Node3D*>(n); n3 && horizontal(n3->global_position(), position) < r)
            return true;
    return false;
}

// The ghost's meshes share one material, so process recolours them all by changing a single
// colour.
void paint_ghost(eng::Node& node, const std::shared_ptr<eng::StandardMaterial>& mat) {
    node.walk([&mat](eng::Node* n) {
        if (auto* g = dynamic_cast<eng::GeometryInstance3D*>(n)) {
            g->material_override = mat;
            g->cast_shadow = false;
        }
    });
}

}  // namespace

BuildingPlacer::BuildingPlacer() : eng::Node3D("BuildingPlacer") {
    _ghost_material = std::make_shared<eng::StandardMaterial>();
    _ghost_material->unshaded = true;
    _ghost_material->transparency = eng::Transparency::Alpha;
    _ghost_material->cull_mode = eng::CullMode::Disabled;
    _ghost_material->cast_shadow = false;
    _ghost_material->depth_write = false;
    _ghost_material->albedo = VALID_COLOR;
}

WorldHost* BuildingPlacer::_world() const { return world ? world : world_host(); }

void BuildingPlacer::_toast(const std::string& text, const std::string& kind) const {
    if (auto* gm = GameManager::get()) gm->toast(text, kind);
}

// --- class-level ---

eng::Vec3 BuildingPlacer::snap_xz(const eng::Vec3& position, double step) {
    // A step of zero or less means no grid. With a step of 4, x = 5.9 goes to 4 and x = 6 to 8, as
    // std::round takes halves away from zero; height is left alone.
    if (step <= 0.0) return position;
    const double s = step;
    return {float(std::round(position.x / s) * s), position.y, float(std::round(position.z / s) * s)};
}

float BuildingPlacer::snap_rot(float angle) {
    return wrap_turn(std::round(angle / MODULE_STEP) * MODULE_STEP);
}

eng::Vec2 BuildingPlacer::half_extents(const BuildingData& building, float rotation) {
    eng::Vec2 he(float(building.footprint.x) * 0.5f, float(building.footprint.y) * 0.5f);
    // Meant for quarter turns: a 4 by 2 footprint has half extents (2, 1), and at 90 degrees,
    // where the sine is 1, they become (1, 2). Here x runs along world X and y along world Z.
    if (std::fabs(std::sin(rotation)) > 0.5f) std::swap(he.x, he.y);
    return he;
}

std::string BuildingPlacer::claim_reason(const eng::Vec3& position) {
    auto* characters = CharacterManager::get();
    return characters ? characters->build_block_reason(position) : "";
}

// --- starting, rotating, cancelling ---

void BuildingPlacer::start(const BuildingData& building) {
    // A running placement ends first, and its listeners hear placement_ended(false), even if the
    // new building is then refused.
    if (active) cancel();
    auto* inv = InventoryManager::get();
    if (!inv) return;
    if (std::string lock = inv->building_lock(building); !lock.empty()) {
        _toast(lock, "warning");
        return;
    }
    if (!inv->can_afford(building.cost)) {
        _toast("Ressources insuffisantes : il manque " + inv->missing_text(building.cost), "warning");
        return;
    }
    data = building;
    active = true;
    _build_ghost();
    placement_started.emit();
}

void BuildingPlacer::_build_ghost() {
    _remove_ghost();
    auto ghost = std::make_unique<eng::Node3D>("Ghost");
    if (data->is_modular()) {
        if (auto model = BasePiece::model_instance(data->model_path)) ghost->add_child(std::move(model));
    } else {
        // The disc has the full footprint radius that _check_classic tests, so it shows the ground
        // the building claims; the dome is 0.8 of it.
        const float r = float(data->footprint_radius);
        auto dome = std::make_unique<eng::MeshInstance3D>("Dome", eng::sphere_mesh(0.8f * r, 1.6f * r, 20, 8, true));
        auto disc = std::make_unique<eng::MeshInstance3D>("Disc", eng::cylinder_mesh(r, r, 0.1f, 32));
        ghost->add_child(std::move(dome));
        ghost->add_child(std::move(disc));
    }
    paint_ghost(*ghost, _ghost_material);
    _ghost = static_cast<eng::Node3D*>(add_child(std::move(ghost)));
}

void BuildingPlacer::_remove_ghost() {
    if (auto* g = _ghost.get()) {
        g->hide();
        g->queue_free();
    }
    _ghost = nullptr;
}

void BuildingPlacer::rotate_ghost() {
    const float step = data && data->is_modular() ? MODULE_STEP : CLASSIC_STEP;
    _rotation = wrap_turn(_rotation + step);
}

void BuildingPlacer::cancel() {
    // Removed even when nothing is active, while the signal below goes out only for a placement
    // that was running.
    _remove_ghost();
    if (!active) return;
    active = false;
    data.reset();
    valid = false;
    reason.clear();
    placement_ended.emit(false);
}

// --- preview ---

eng::Vec3 BuildingPlacer::preview_position() const {
    WorldHost* w = _world();
    if (!w || !data) return eng::Vec3(0.0f);
    eng::Vec3 player(0.0f);
    const bool has_player = w->player_position(player);
    eng::Vec3 raw = player;
    auto* gm = GameManager::get();
    std::optional<eng::Vec3> ground;
    // On touch devices the mouse is not consulted. Without a ground point, or with one beyond
    // MOUSE_REACH of the player, the spot ahead of the player is used.
    if (!(gm && gm->is_touch)) ground = w->mouse_ground_point();
    if (ground && has_player && horizontal(*ground, player) < MOUSE_REACH) {
        raw = *ground;
    } else {
        eng::Vec3 facing(0.0f, 0.0f, 1.0f);
        w->player_facing(facing);
        // The footprint radius is added so that the gap is measured from the building's edge:
        // radius 3 puts its centre 3 m plus FRONT_GAP away.
        const float d = float(data->footprint_radius) + FRONT_GAP;
        raw = player + eng::Vec3(facing.x, 0.0f, facing.z) * d;
        raw.y = w->height_at(raw.x, raw.z);
    }
    return data->is_modular() ? module_position(raw) : raw;
}

eng::Vec3 BuildingPlacer::module_position(const eng::Vec3& raw) const {
    // Snap first: the level must be read at the grid point where the module will stand. The height
    // of raw plays no part, so place_at can repeat this on a previewed position and get the same
    // place.
    eng::Vec3 p = snap_xz(raw, data ? data->grid : 0.0);
    p.y = level_at(p.x, p.z);
    return p;
}

float BuildingPlacer::level_at(float x, float z) const {
    WorldHost* w = _world();
    float level = w ? w->height_at(x, z) : 0.0f;
    // Shrinks to the distance of each closer module, so the nearest one inside LEVEL_REACH gives
    // its height and the terrain serves only when there is none. Neighbouring modules thus share
    // one floor level on uneven ground.
    float best = LEVEL_REACH;
    const eng::Vec3 here(x, 0.0f, z);
    each_entry([&](const eng::Variant& entry) {
        const BuildingData* rec = record_of(entry);
        if (!rec || !rec->is_modular()) return;
        const eng::Vec3 p = entry_position(entry);
        const float d = horizontal(p, here);
        if (d < best) {
            best = d;
            level = p.y;
        }
    });
    return level;
}

void BuildingPlacer::process(double) {
    if (!active || !data) return;
    const eng::Vec3 p = preview_position();
    if (auto* g = _ghost.get()) {
        g->set_position(p);
        g->set_rotation({0.0f, _rotation, 0.0f});
    }
    // valid only reflects this preview; place_at does not read it and runs check again.
    reason = check(p);
    valid = reason.empty();
    _ghost_material->albedo = valid ? VALID_COLOR : REFUSED_COLOR;
}

// --- checks ---

std::string BuildingPlacer::check(const eng::Vec3& position, float rotation) const {
    if (!data) return "Aucun bâtiment en cours de placement";
    // The first failing test gives the reason, so a claim is reported before a missing resource,
    // and both before the ground.
    if (std::string claim = claim_reason(position); !claim.empty()) return claim;
    auto* inv = InventoryManager::get();
    if (inv && !inv->can_afford(data->cost)) return "Il manque : " + inv->missing_text(data->cost);
    return data->is_modular() ? _check_module(position, rotation) : _check_classic(position);
}

std::string BuildingPlacer::_check_classic(const eng::Vec3& position) const {
    const float r = float(data->footprint_radius);
    WorldHost* w = _world();
    if (w && slope_span(*w, position, r) > CLASSIC_SLOPE) return "Terrain trop pentu";
    if (position.y < LOWEST) return "Impossible dans la saumure";
    bool crowded = false;
    each_entry([&](const eng::Variant& entry) {
        const BuildingData* other = record_of(entry);
        // Next to a module both radii count; next to another classic building, or one whose record
        // is unknown, only this building's radius times CLASSIC_SPACING does.
        const float limit = other && other->is_modular() ? r + float(other->footprint_radius) : r * CLASSIC_SPACING;
        if (horizontal(entry_position(entry), position) < limit) crowded = true;
    });
    if (crowded) return "Trop proche d'un autre bâtiment";
    if (scannable_within(tree(), position, r)) return "Emplacement occupé";
    eng::Vec3 player;
    if (w && w->player_position(player) && horizontal(player, position) < r)
        return "Reculez : vous êtes sur l'emplacement";
    return "";
}

std::string BuildingPlacer::_check_module(const eng::Vec3& position, float rotation) const {
    const eng::Vec2 he = half_extents(*data, rotation);
    WorldHost* w = _world();
    if (data->layer == "structure") {
        if (w && slope_span(*w, position, float(data->footprint_radius)) > STRUCTURE_SLOPE)
            return "Terrain trop pentu";
        // A module takes its neighbour's height, so a row laid out over falling ground ends where
        // the floor is more than STRUCTURE_GAP off the terrain.
        if (w && std::fabs(position.y - w->height_at(position.x, position.z)) > STRUCTURE_GAP)
            return "Trop loin du niveau du terrain";
        if (scannable_within(tree(), position, STRUCTURE_GAP)) return "Emplacement occupé";
    }
    if (position.y < LOWEST) return "Impossible dans la saumure";
    std::string found;
    each_entry([&](const eng::Variant& entry) {
        const BuildingData* other = record_of(entry);
        // Entries without a record are skipped here, and the first reason found is kept.
        if (!other || !found.empty()) return;
        const eng::Vec3 p = entry_position(entry);
        const float dx = std::fabs(p.x - position.x), dz = std::fabs(p.z - position.z);
        if (!other->is_modular()) {
            // The module counts as a circle through its corners: for 4 by 4 m the half diagonal is
            // 2.83, so a classic building of radius 3 must be at least 5.83 m away.
            if (std::hypot(dx, dz) < glm::length(he) + float(other->footprint_radius))
                found = "Trop proche d'un autre bâtiment";
            return;
        }
        // Modules of different layers do not block each other and can share a spot.
        if (other->layer != data->layer) return;
        const eng::Vec2 oh = half_extents(*other, float(eng::get_number(entry, "rot", 0.0)));
        // Boxes collide only when they overlap on both axes. Two 4 m pieces with centres 4 m apart
        // just touch: 4 is not below 4 minus the tolerance, so they may stand side by side.
        if (dx < he.x + oh.x - OVERLAP_TOLERANCE && dz < he.y + oh.y - OVERLAP_TOLERANCE) found = "Emplacement occupé";
    });
    return found;
}

// --- placing ---

bool BuildingPlacer::confirm() {
    if (!active || !data) return false;
    return place_at(preview_position(), _rotation);
}

bool BuildingPlacer::place_at(eng::Vec3 position, float rotation) {
    if (!data) {
        _toast("Placement impossible : aucun bâtiment choisi", "warning");
        return false;
    }
    if (data->is_modular()) {
        position = module_position(position);
        rotation = snap_rot(rotation);
    }
    if (std::string why = check(position, rotation); !why.empty()) {
        _toast("Placement impossible : " + why, "warning");
        return false;
    }
    auto* inv = InventoryManager::get();
    // Payment comes after the checks and before the building exists, so a refused spot costs
    // nothing.
    if (!inv || !inv->consume(data->cost)) return false;
    auto* gm = GameManager::get();
    const bool to_server = gm && gm->shared_world && !gm->dedicated;
    if (to_server) {
        // The cost has been given back, and the placement stays active so the player can try
        // again.
        if (!_hand_to_server(position, rotation)) return false;
    } else {
        _place_locally(position, rotation);
    }
    if (auto* sm = SaveManager::get()) sm->request_save();
    // Same cleanup as cancel, done only now because the calls above still read data.
    _remove_ghost();
    active = false;
    data.reset();
    valid = false;
    reason.clear();
    placement_ended.emit(true);
    return true;
}

// The cost is already paid: when the request cannot leave, it goes back into the bag at once; a
// refusal from the server is refunded by the server's answer.
bool BuildingPlacer::_hand_to_server(const eng::Vec3& position, float rotation) {
    auto* mm = MultiplayerManager::get();
    const bool sent = request_build ? request_build(data->id, position, rotation)
                                    : mm && mm->request_build(data->id, position, rotation);
    if (!sent) {
        auto* inv = InventoryManager::get();
        for (const auto& [item, n] : data->cost) inv->add(item, n);
        _toast("Placement impossible : le serveur ne répond pas", "warning");
        return false;
    }
    _toast(eng::format("%s : envoyé au serveur…", data->display_name), "info");
    return true;
}

void BuildingPlacer::_place_locally(const eng::Vec3& position, float rotation) {
    auto* gm = GameManager::get();
    if (!gm) return;
    // The building enters GameManager's list first; the returned entry is what the world spawns
    // from.
    eng::Variant entry = gm->add_building(data->id, position, rotation);
    if (WorldHost* w = _world()) w->spawn_building(entry);
    _toast(eng::format("%s construit !", data->display_name), "success");
}

// --- input ---

void BuildingPlacer::unhandled_input(eng::InputEvent& ev) {
    if (!active) return;
    auto& input = eng::Input::get();
    if (ev.type == eng::InputEvent::Type::MouseButton && ev.button == 1 && ev.pressed) {
        confirm();
        // A click is marked handled even when the spot is refused, so it is not left over for
        // another use.
        ev.handled = true;
    } else if (input.event_is_action_pressed(ev, "rotate_building")) {
        rotate_ghost();
    } else if (input.event_is_action_pressed(ev, "cancel")) {
        cancel();
        ev.handled = true;
    }
}

}  // namespace tv
