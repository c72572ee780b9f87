#pragma once
// The procedural animal bodies: per family the body height and the legs (anchor, length, radius),
// the skin and eye colours, and the merged vertex-coloured meshes of bodies and legs. Meshes are
// cached for the whole run by family, mode and colours, so one species and eye colour share one.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/mesh.h"

namespace tv {

struct CreatureBodyPlan {
    float body_height = 0.0f;
    std::vector<eng::Vec2> leg_anchors;  // (x, z)
    float leg_length = 0.0f;
    float leg_radius = 0.0f;
};

class CreatureBody {
public:
    CreatureBody() = delete;

    static const CreatureBodyPlan& plan(const std::string& family);
    // A non-negative deterministic hash of a text (families, skins, seeds).
    static int64_t hash_of(const std::string& text);
    static eng::Color skin_of(const std::string& codex_code, bool hostile);
    // mode: 0 peaceful, 1 skittish, 2 hostile; first_draw is the individual's first draw in 0..1.
    static eng::Color eye_of(int mode, float first_draw);

    static std::shared_ptr<eng::Mesh> body_mesh(const std::string& family, int mode, const eng::Color& skin,
                                                const eng::Color& eye);
    static std::shared_ptr<eng::Mesh> leg_mesh(const std::string& family, const eng::Color& skin);
};

}  // namespace tv
