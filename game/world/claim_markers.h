#pragma once
// ClaimMarkers: every land claim of the planet on display, drawn on the ground — a glowing
// perimeter that follows the terrain, four corner posts, a pulsing tinted area and a floating label
// with the base's and the owner's names — and the BaseTower at the centre of the player's own
// claim. The planet scene makes one per build; it rebuilds whole whenever the claims change.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/math/color.h"
#include "engine/render/texture.h"
#include "engine/scene/node3d.h"

namespace eng {
class Decal;
}

namespace tv {

class BaseTower;
class World;

class ClaimMarkers : public eng::Node3D {
public:
    static inline const eng::Color OWN_LINE{0.2f, 0.9f, 0.75f};
    static inline const eng::Color OTHER_LINE{1.0f, 0.6f, 0.2f};
    static inline const eng::Color OWN_TINT{0.3f, 1.0f, 0.5f};
    static inline const eng::Color HOSTILE_TINT{1.0f, 0.2f, 0.15f};
    static inline const eng::Color OTHER_TINT{1.0f, 0.6f, 0.2f};
    static constexpr float VERTEX_STEP = 4.0f;
    static constexpr float LINE_LIFT = 0.5f;
    static constexpr float POST_HEIGHT = 6.0f;
    static constexpr float LABEL_HEIGHT = 14.0f;
    static constexpr float TINT_ALPHA = 0.18f;

    ClaimMarkers() : eng::Node3D("ClaimMarkers") {}

    // The planet scene whose ground the markers follow; set when it enters the scene otherwise.
    World* world = nullptr;
    // The tower of the own claim; none when the own claim is not on this planet.
    eng::Ref<BaseTower> tower;

    // Discards every marker and builds them again from the claims of the planet on display.
    void rebuild();
    const std::vector<eng::Decal*>& decals() const { return _decals; }

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    void _build_marker(const eng::Variant& claim, bool own);
    float _height(float x, float z) const;

    std::vector<eng::Decal*> _decals;
    double _clock = 0.0;
    std::shared_ptr<eng::ImageTexture> _white;
    bool _started = false;
};

}  // namespace tv
