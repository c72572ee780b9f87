// Destinations of a flight: the other planets of the departure system and the nearby star systems
// of the galaxy cache, the one the nose aims at, and the journey request to it.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ship/cosmos.h"
#include "game/ship/flight.h"
#include "game/universe/reply_values.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

// Places the player may travel to are gathered in dests, as planets of the departure system
// identified by id and nearby systems identified by the key of their first planet. Aiming picks
// the entry closest to the nose, and pick_aimed turns it into a journey request. The course itself
// changes later, when the universe's journey update reaches _on_journey. The same linking step
// connects the signals that this and the anomalies depend on.
constexpr float AIM_DEG = 6.0f;
constexpr float STAR_DISTANCE = 1500000.0f;
constexpr int NEARBY_SYSTEMS = 10;

// A planet of the departure system as seen from the departure planet: its seed's direction turned
// 0.7 rad about the vertical, 280 to 580 km out by its orbit.
eng::Vec3 system_planet_pos(long long seed, const eng::Variant& record) {
    const eng::Vec3 dir = eng::basis_from_axis_angle({0, 1, 0}, 0.7f) * Flight::planet_dir(seed);
    const int64_t orbit = whole_member(record, "orbit").value_or(1);
    // The double remainder keeps negative orbits within 0 to 3: -1 gives 3, and 5 gives 1. The
    // distance then runs from 0.7 to 1.45 of TARGET_DIST, and a missing orbit counts as 1, giving
    // 0.95.
    const int ring = int(((orbit % 4) + 4) % 4);
    return dir * Flight::TARGET_DIST * (0.7f + 0.25f * float(ring));
}

}  // namespace

void Flight::_link_universe() {
    if (auto* um = UniverseManager::get()) {
        // The signals are connected before anything is requested, so a reply cannot come before
        // its handler is in place.
        um->journey_updated.connect(this, [this](eng::Variant journey) { _on_journey(journey); });
        um->anomalies_ready.connect(this, [this](int) { _spawn_anomalies(); });
    }
    _spawn_destinations();
    _spawn_anomalies();
    _ask_for_anomalies();
}

void Flight::_spawn_destinations() {
    auto* um = UniverseManager::get();
    if (!um) return;
    const int system = um->system_of(from_id);
    if (system > 0) {
        const eng::Variant planets = um->all_planets();
        for (const eng::Variant& record : eng::as_list(planets)) {
            const int64_t id = whole_member(record, "id").value_or(0);
            // Besides invalid ids and other systems, this skips the departure planet and the
            // current destination, which are not choices for a new course.
            if (id <= 0 || id == from_id || id == to_id || um->system_of(int(id)) != system) continue;
            const long long seed = seed_of(record, id);
            const std::string kind = kind_of_record(record);
            auto mesh = eng::sphere_mesh(0.6f * R_TARGET, 1.2f * R_TARGET, 24, 12);
            mesh->surfaces()[0].material = Cosmos::planet_material(seed, kind, atm_color_for(seed, kind));
            auto sphere = std::make_unique<eng::MeshInstance3D>("SystemPlanet", mesh);
            sphere->set_position(origin_pos + system_planet_pos(seed, record));
            sphere->layers = Cosmos::LAYER;
            sphere->cast_shadow = false;
            // A planet entry has an id and an empty key, a star entry the reverse; pick_aimed
            // relies on this to choose the request. The reference is taken before the node is
            // moved.
            dests.push_back({eng::Ref<eng::Node3D>(sphere.get()), eng::get_string(eng::as_dict(record), "name", "?"),
                             int(id), ""});
            add_child(std::move(sphere));
        }
    }
    const eng::Vec3 here = um->galaxy_here();
    // Without a known galaxy position no directions can be worked out, so only the planets remain
    // as destinations.
    if (UniverseManager::is_none(here)) return;
    const double range = eng::get_number(um->galaxy.rules, "jump_max_range", 300.0);
    const eng::Variant nearby = um->galaxy.nearby(here, range, um->current_galaxy_key(), NEARBY_SYSTEMS);
    for (const eng::Variant& near : eng::as_list(nearby)) {
        const eng::Variant& sys = eng::as_dict(eng::get_dict(near, "system"));
        const eng::Variant& planets = eng::as_list(eng::get_list(sys, "planets"));
        // A system with no planets offers nothing to travel to, and the key below is read from the
        // first one.
        if (planets.empty()) continue;
        const eng::Vec3 d = GalaxyCache::pos_of(sys) - here;
        // The galaxy's second and third axes are swapped for the scene: an offset of (1, 2, 3)
        // points along (1, 3, 2).
        const eng::Vec3 dir = eng::safe_normalize(eng::Vec3(d.x, d.z, d.y));
        auto star = glow_sphere(7000.0f, {1.0f, 0.9f, 0.75f});
        star->set_name("NearbyStar");
        // All stars stand at one fixed distance from the ship, so only their direction is real;
        // the true distance appears in the label.
        star->set_position(ship->position() + dir * STAR_DISTANCE);
        const double ly = eng::get_number(near, "distance", double(glm::length(d)));
        dests.push_back({eng::Ref<eng::Node3D>(star.get()),
                         eng::format("%s (%d al)", eng::get_string(sys, "name", "?"), int(ly)), 0,
                         eng::get_string(eng::as_dict(planets[0]), "key", "")});
        add_child(std::move(star));
    }
}

// Returns the entry with the smallest angle to the nose, strictly under 6 degrees, or null. The
// pointer refers into dests and must not be kept across a change to that list.
const Destination* Flight::aimed_dest() const {
    const Destination* best = nullptr;
    float best_angle = eng::deg_to_rad(AIM_DEG);
    const eng::Vec3 f = nose();
    for (const Destination& d : dests) {
        auto* node = d.node.get();
        if (!node) continue;
        const eng::Vec3 to = eng::safe_normalize(node->position() - ship->position());
        // Rounding can push the dot product slightly past 1, where acos would give NaN and the
        // comparison would reject a perfectly aimed target.
        const float angle = std::acos(std::clamp(glm::dot(f, to), -1.0f, 1.0f));
        if (angle < best_angle) {
            best_angle = angle;
            best = &d;
        }
    }
    return best;
}

// The result tells whether something was aimed at, not whether a journey was granted: it is also
// true in a session, where only a message is shown.
bool Flight::pick_aimed() {
    const Destination* aimed = aimed_dest();
    if (!aimed) return false;
    if (const auto* mm = MultiplayerManager::get(); mm && mm->active) {
        say("En session : choisissez la destination au terminal (Tab), l'hôte décide.");
        return true;
    }
    if (auto* um = UniverseManager::get()) {
        // A journey under way is redirected rather than started anew, with both id and key passed
        // on. Otherwise a key, when present, takes precedence over the id.
        if (um->in_transit()) um->redirect_journey(aimed->id, aimed->key);
        else if (!aimed->key.empty()) um->start_journey_key(aimed->key);
        else um->start_journey(aimed->id);
    }
    say(eng::format("Demande de cap vers %s…", aimed->name));
    return true;
}

}  // namespace tv
