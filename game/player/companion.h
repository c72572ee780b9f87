#pragma once
// Companion: the small glowing pet that hovers at a player's shoulder. Its shape (one of three
// kinds) and colour follow from its codex code alone, so every machine draws the same pet for the
// same code. It lives in world space and trails its target with a lag, jumps after a teleport,
// and blinks when asked (the owner's figure asks when a scan starts).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/node3d.h"

namespace tv {

class Companion : public eng::Node3D {
public:
    static constexpr double BLINK_TIME = 0.7;
    static constexpr float JUMP_DISTANCE = 6.0f;
    static inline const eng::Vec3 SHOULDER_OFFSET{0.85f, 1.45f, 0.35f};

    // The pet's look from a code: what every client derives the same way.
    struct Appearance {
        eng::Color colour;
        int kind = 0;  // 0 antennae, 1 wings, 2 spines
    };
    static Appearance appearance_of(const std::string& code);

    Companion() : eng::Node3D("Companion") {}

    // Set by the creator before the pet enters the scene.
    std::string code;
    eng::Ref<eng::Node3D> target;

    // Starts (or restarts) a 0.7 s blink.
    void blink() { _blink = BLINK_TIME; }
    bool is_lit() const;
    // Where the pet heads for: above and ahead of the target's left shoulder.
    eng::Vec3 goal() const;

    int kind() const { return _kind; }
    const std::vector<std::shared_ptr<eng::StandardMaterial>>& materials() const { return _materials; }

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    void _build();
    std::shared_ptr<eng::StandardMaterial> _material(const eng::Color& colour, float glow);
    eng::Node3D* _part(eng::Node3D* pivot, const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                       const eng::Color& colour, float glow, const eng::Vec3& at);

    double _blink = 0.0;
    bool _built = false;
    int _kind = 0;
    double _clock = 0.0;
    eng::Node3D* _body = nullptr;
    std::vector<eng::Node3D*> _wings;
    std::vector<std::shared_ptr<eng::StandardMaterial>> _materials;
};

}  // namespace tv
