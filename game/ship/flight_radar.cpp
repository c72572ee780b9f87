// The cockpit radar: a small glass sphere on the cabin's console with blips for the ship's nose,
// the destination, the departure planet, the sun and the anomalies, and the dashboard text beside
// it. Built only while the display is drawn on the front window; updated by its drawing.
#include <algorithm>
#include <cmath>

#include "engine/render/primitives.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/interior/interior.h"
#include "game/ship/cosmos.h"
#include "game/ship/flight.h"

namespace tv {

namespace {

const eng::Vec3 RADAR_AT{1.55f, 1.2f, -4.75f};
const eng::Vec3 DASH_AT{-1.45f, 0.96f, -4.8f};

std::shared_ptr<eng::StandardMaterial> unshaded(const eng::Color& c) {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->unshaded = true;
    m->albedo = {c.r, c.g, c.b, c.a};
    // Only a see-through colour, such as the radar's glass, switches to alpha blending.
    if (c.a < 1.0f) m->transparency = eng::Transparency::Alpha;
    m->cast_shadow = false;
    return m;
}

eng::MeshInstance3D* add_mesh(eng::Node3D& parent, const char* name, std::shared_ptr<eng::Mesh> mesh,
                              std::shared_ptr<eng::Material> mat) {
    // The material is written into the mesh itself, so each call needs its own mesh, with at least
    // one surface.
    mesh->surfaces()[0].material = std::move(mat);
    auto* m = parent.add_new_child<eng::MeshInstance3D>(name, mesh);
    m->layers = Interior::ROOM_LAYER;
    m->cast_shadow = false;
    return m;
}

}  // namespace

void Flight::_build_radar() {
    // Without a cockpit radar stays unset, and the blip methods then return early.
    if (!cockpit) return;
    radar = cockpit->add_new_child<eng::Node3D>("Radar");
    radar->set_position(RADAR_AT);
    auto glass = unshaded({0.2f, 0.8f, 1.0f, 0.12f});
    add_mesh(*radar.get(), "RadarShell", eng::sphere_mesh(RADAR_R, 2.0f * RADAR_R, 24, 12), glass);
    add_mesh(*radar.get(), "RadarDisc", eng::cylinder_mesh(RADAR_R, RADAR_R, 0.004f), glass)->set_position({0.0f, -RADAR_R, 0.0f});
    _blip_set("nose", ship->position() + nose(), {1, 1, 1, 1}, 0.012f, 1.0f);
    // Overrides the spot just computed by _blip_set, 0.95 of the radius, with the rim straight
    // ahead. Blips are placed in the ship's axes, so this one never needs an update.
    blips["nose"].get()->set_position({0.0f, 0.0f, -RADAR_R});
    dash_text = cockpit->add_new_child<eng::Label3D>("DashText");
    dash_text->set_position(DASH_AT);
    dash_text->set_rotation({-eng::deg_to_rad(75.0f), 0.0f, 0.0f});
    dash_text->pixel_size = 0.0017f;
    dash_text->font_size = 26;
    dash_text->outline_size = 4;
    dash_text->text_color = {0.4f, 0.95f, 1.0f, 1.0f};
    dash_text->billboard = false;
    dash_text->layers = Interior::ROOM_LAYER;
}

// Creates the blip the first time its key is used; colour and radius count only then, and later
// calls just move it.
void Flight::_blip_set(const std::string& key, const eng::Vec3& p, const eng::Color& colour, float radius, float far) {
    if (!radar) return;
    eng::MeshInstance3D* blip = blips[key].get();
    if (!blip) {
        blip = add_mesh(*radar.get(), "Blip", eng::sphere_mesh(radius, 2.0f * radius, 10, 5), unshaded(colour));
        blips[key] = eng::Ref<eng::MeshInstance3D>(blip);
    }
    // The ship's basis is orthonormal, so its transpose is its inverse and turns the scene offset
    // into the ship's own axes.
    const eng::Vec3 v = glm::transpose(ship->basis()) * (p - ship->position());
    const float d = glm::length(v);
    // A point on the ship itself has no direction; the blip keeps its previous place.
    if (d < 1e-3f) return;
    // Direction is exact but distance is squeezed into 0.3 to 0.95 of the radius, keeping blips
    // off the centre and inside the glass. Half of far gives 0.3 + 0.325 = 0.625.
    blip->set_position(v / d * RADAR_R * (0.3f + 0.65f * std::clamp(d / far, 0.0f, 1.0f)));
    blip->set_visible(true);
}

void Flight::_update_radar() {
    if (!radar) return;
    if (has_destination()) _blip_set("tgt", target_pos, {0.3f, 1.0f, 0.9f, 1.0f}, 0.02f);
    _blip_set("org", origin_pos, {0.4f, 0.55f, 1.0f, 1.0f}, 0.018f);
    // Only the sun's direction matters: a very distant point with far at 1 pins the blip at 0.95
    // of the radius.
    _blip_set("sun", ship->position() + eng::safe_normalize(Cosmos::SUN_DIR) * 1000000.0f, {1.0f, 0.85f, 0.3f, 1.0f},
              0.022f, 1.0f);
    for (int i = 0; i < int(anomaly_nodes.size()); ++i)
        _blip_set("an" + std::to_string(i), anomaly_nodes[i].pos, {0.8f, 0.45f, 1.0f, 1.0f}, 0.012f);
}

// The position is local to the radar, not to the scene. A key without a visible blip gives
// nullopt, and find keeps the query from adding an empty entry.
std::optional<eng::Vec3> Flight::radar_blip(const std::string& key) const {
    auto it = blips.find(key);
    const eng::MeshInstance3D* blip = it == blips.end() ? nullptr : it->second.get();
    if (!blip || !blip->visible()) return std::nullopt;
    return blip->position();
}

}  // namespace tv
