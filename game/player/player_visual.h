#pragma once
// PlayerVisual: the procedural astronaut that stands for every player — the local one on foot,
// remote avatars, crew members in the cabin and the customisation preview. Built from primitive
// shapes, dressed from a look (slot -> option id: three colours, helmet, bag, accessory), carrying
// the chosen companion, and animated (walk, idle, scan) from the PlayerState it is bound to. It has
// no collision and no logic of its own; several may exist at once, each with its own materials.
//
// Use: make one, set `state`, call set_look (before or after it enters the scene), add it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/scene/node3d.h"

namespace eng {
class OmniLight3D;
}

namespace tv {

class Companion;
class PlayerState;

class PlayerVisual : public eng::Node3D {
public:
    // Colours used when a look has no valid colour for the slot, and the fixed dark trim.
    static inline const eng::Color C_SUIT{0.82f, 0.86f, 0.90f};
    static inline const eng::Color C_VISOR{0.10f, 0.60f, 0.70f};
    static inline const eng::Color C_LIGHT{0.18f, 0.83f, 0.88f};
    static inline const eng::Color C_TRIM{0.12f, 0.16f, 0.22f};
    static constexpr float DEVICE_ENERGY = 0.8f;
    static constexpr float RUN_SPEED = 8.5f;  // the speed at which the gait is fully blended in

    PlayerVisual();
    ~PlayerVisual() override;

    // The record that drives the animation; without one the figure stands still.
    std::shared_ptr<PlayerState> state;

    // Keeps a copy of the look and the companion code and applies them at once when the body is
    // built, otherwise when it is built. The same code keeps the same companion.
    void set_look(const eng::Variant& look, const std::string& companion_code = "");

    const eng::Variant& look() const { return _look; }
    const std::string& companion_code() const { return _companion_code; }
    Companion* companion() const;

    // The materials a look recolours: the six suit parts, the visor, the two light parts.
    const std::vector<std::shared_ptr<eng::StandardMaterial>>& suit_materials() const { return _suit; }
    const std::vector<std::shared_ptr<eng::StandardMaterial>>& visor_materials() const { return _visor; }
    const std::vector<std::shared_ptr<eng::StandardMaterial>>& light_materials() const { return _light; }
    // The cosmetic parts the current look built (helmet, bag and accessory pieces).
    const std::vector<eng::Ref<eng::Node3D>>& cosmetics() const { return _cosmetics; }
    eng::OmniLight3D* device_light() const { return _device_light; }

    // The part pivots the animation turns.
    struct Pivots {
        eng::Node3D* body = nullptr;
        eng::Node3D* head = nullptr;
        eng::Node3D* right_leg = nullptr;
        eng::Node3D* left_leg = nullptr;
        eng::Node3D* right_arm = nullptr;
        eng::Node3D* left_arm = nullptr;
    };
    const Pivots& pivots() const { return _pivots; }
    double walk_phase() const { return _phase; }

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    struct Colours {
        eng::Color suit, visor, light;
    };
    Colours _colours() const;
    void _build_body();
    void _apply_look();
    void _build_cosmetics(const Colours& c);
    void _apply_companion();
    void _animate(float delta);

    eng::Variant _look = eng::Variant::object();
    std::string _companion_code;
    eng::Ref<Companion> _companion;
    Pivots _pivots;
    eng::OmniLight3D* _device_light = nullptr;
    std::vector<std::shared_ptr<eng::StandardMaterial>> _suit, _visor, _light;
    std::vector<eng::Ref<eng::Node3D>> _cosmetics;
    double _phase = 0.0;
    double _clock = 0.0;
    float _arm_pitch = 0.0f;
    bool _was_scanning = false;
    bool _built = false;
};

}  // namespace tv
