/*
 * Turns the claims held by the CharacterManager into scene nodes, with one holder per claim for
 * its line, posts, decal and label, plus a tower on the own claim. Entering the tree subscribes to
 * the manager's two signals and asks for the planet's claims; a signal then leads to rebuild,
 * which retires the old holders and has _build_marker make new ones. The decals are also listed by
 * raw pointer, so that process can pulse them between rebuilds. Ground heights come from the
 * World, without which the markers are laid at height 0.
 */
#include "game/world/claim_markers.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/scene/decal.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/player/character_manager.h"
#include "game/universe/universe_manager.h"
#include "game/world/base_tower.h"
#include "game/models/proc_assets.h"
#include "game/world/world.h"

namespace tv {

namespace {

std::shared_ptr<eng::StandardMaterial> line_material(const eng::Color& c) {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->unshaded = true;
    m->albedo = c.to_vec4();
    m->emission_enabled = true;
    m->emission = c.to_vec4();
    m->cast_shadow = false;
    return m;
}

// The four corners in perimeter order: (min x, min z), (max x, min z), (max x, max z), (min x, max z).
std::vector<eng::Vec2> corners_of(const CharacterManager::Rect& r) {
    return {{r.x, r.z}, {r.x + r.side, r.z}, {r.x + r.side, r.z + r.side}, {r.x, r.z + r.side}};
}

std::string text_or(const eng::Variant& claim, const char* key, const std::string& fallback) {
    std::string s = eng::get_string(claim, key);
    return s.empty() ? fallback : s;
}

}  // namespace

// The setup runs once, so entering the tree again does not connect the signals twice. They are
// connected before the fetch, so an answer is heard however soon it comes, and the closing rebuild
// draws the claims already known.
void ClaimMarkers::enter_tree() {
    if (_started) return;
    _started = true;
    if (!world) world = dynamic_cast<World*>(parent());
    eng::Image white(8, 8, {255, 255, 255, 255});
    _white = std::make_shared<eng::ImageTexture>(std::move(white));
    if (auto* cm = CharacterManager::get()) {
        cm->claims_changed.connect(this, [this] { rebuild(); });
        cm->changed.connect(this, [this] { rebuild(); });
        if (auto* um = UniverseManager::get()) cm->fetch_planet_claims(um->displayed_planet);
    }
    rebuild();
}

float ClaimMarkers::_height(float x, float z) const { return world ? world->height_at(x, z) : 0.0f; }

void ClaimMarkers::rebuild() {
    // Cleared first, since process writes through these raw pointers and the decals go away with
    // their holders.
    _decals.clear();
    // Retired at the end of the frame: a rebuild may come while the tree is being walked.
    for (eng::Node* child : children()) {
        // The old holders stay in the tree until they are freed, so the new name keeps a search
        // for a "Claim_" node from finding them, and hiding them keeps them from showing beside
        // their successors.
        child->set_name("Retired");
        if (auto* n3 = dynamic_cast<eng::Node3D*>(child)) n3->hide();
        child->queue_free();
    }
    tower = nullptr;
    auto* cm = CharacterManager::get();
    if (!cm) return;
    const eng::Variant own = cm->claim();
    for (const eng::Variant& c : cm->claims_here()) {
        // Both sides need an id, so two claims without one are not taken for the same claim.
        const bool mine = !own.empty() && own.contains("id") && c.contains("id") && own["id"] == c["id"];
        _build_marker(c, mine);
    }
}

void ClaimMarkers::_build_marker(const eng::Variant& claim, bool own) {
    const std::string id = claim.contains("id") && claim["id"].is_number_integer()
                               ? std::to_string(claim["id"].get<int64_t>())
                               : "?";
    // The holder is given no position, so its children are placed directly in the coordinates that
    // _height samples; moving the holder would part the markers from the ground.
    auto* holder = add_new_child<eng::Node3D>("Claim_" + id);
    holder->set_meta("own", own);
    const eng::Color line = own ? OWN_LINE : OTHER_LINE;
    auto material = line_material(line);
    const CharacterManager::Rect r = CharacterManager::rect_of(claim);
    const auto corners = corners_of(r);

    eng::Surface strip;
    strip.primitive = eng::PrimitiveType::LineStrip;
    // Rounding down keeps the spacing at VERTEX_STEP or more: a side of 30 gives 7 steps of about
    // 4.29.
    const int steps = int(std::floor(r.side / VERTEX_STEP));
    for (size_t i = 0; i < corners.size(); ++i) {
        const eng::Vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
        for (int k = 0; k < steps; ++k) {
            // k stops short of the end corner, which the next side adds as its own start. The y of
            // these flat vectors is the world's z.
            eng::Vec2 p = a + (b - a) * (float(k) / float(steps));
            strip.positions.push_back({p.x, _height(p.x, p.y) + LINE_LIFT, p.y});
        }
    }
    // The strip does not close itself, so the first corner is repeated: 4 sides of 7 steps make 29
    // points.
    strip.positions.push_back({corners[0].x, _height(corners[0].x, corners[0].y) + LINE_LIFT, corners[0].y});
    strip.material = material;
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->add_surface(std::move(strip));
    auto* perimeter = holder->add_new_child<eng::MeshInstance3D>("Perimeter", mesh);
    perimeter->cast_shadow = false;

    for (size_t i = 0; i < corners.size(); ++i) {
        auto* post = holder->add_new_child<eng::MeshInstance3D>(eng::format("Corner%d", int(i)),
                                                                ProcAssets::cyl(0.25f, 0.35f, POST_HEIGHT, 8));
        post->material_override = material;
        post->cast_shadow = false;
        post->set_position({corners[i].x, _height(corners[i].x, corners[i].y) + POST_HEIGHT * 0.5f, corners[i].y});
    }

    const eng::Vec2 centre = CharacterManager::center_of(claim);
    const float ground = _height(centre.x, centre.y);
    // Being the own claim outweighs the hostile flag, which changes the tint but not the line
    // colour.
    const eng::Color tint = own ? OWN_TINT : eng::get_bool(claim, "hostile") ? HOSTILE_TINT : OTHER_TINT;
    auto* decal = holder->add_new_child<eng::Decal>("Sol");
    decal->texture_albedo = _white;
    // This alpha lasts until process runs, which then writes the pulse over it.
    decal->modulate = tint.with_alpha(TINT_ALPHA).to_vec4();
    decal->size = {r.side, 240.0f, r.side};
    decal->upper_fade = 0.05f;
    decal->lower_fade = 0.05f;
    decal->set_position({centre.x, ground, centre.y});
    _decals.push_back(decal);

    // Names are shown as they are: a 3D label draws plain text, never markup.
    auto* label = holder->add_new_child<eng::Label3D>(
        "Label", eng::format("%s — %s", text_or(claim, "name", "Base"), text_or(claim, "owner", "?")));
    label->billboard = true;
    label->fixed_size = true;
    label->pixel_size = 0.0009f;
    label->font_size = 40;
    label->outline_size = 10;
    label->no_depth_test = true;
    label->text_color = line.to_vec4();
    label->set_position({centre.x, ground + LABEL_HEIGHT, centre.y});

    if (own) {
        // The world and position are set before the tower joins the tree, so they are in place
        // when it enters.
        auto base = std::make_unique<BaseTower>();
        base->world = world;
        base->set_position({centre.x, ground, centre.y});
        tower = static_cast<BaseTower*>(holder->add_child(std::move(base)));
    }
}

void ClaimMarkers::process(double dt) {
    _clock += dt;
    // Swings between 0.08 and 0.22, once in about 3.1 seconds, as the sine advances 2 radians per
    // second.
    const float alpha = 0.15f + 0.07f * std::sin(2.0f * float(_clock));
    for (eng::Decal* d : _decals) d->modulate.w = alpha;
}

}  // namespace tv
