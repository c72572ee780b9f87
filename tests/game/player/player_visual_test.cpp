// The astronaut figure and its companion: looks dress the figure (colours, cosmetics, companion),
// the gait follows the motion record, the pet follows, jumps and blinks, and is the same for the
// same code everywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/scene/light_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/player/companion.h"
#include "game/core/player_state.h"
#include "game/player/player_visual.h"

namespace {

using eng::Variant;
using tv::Companion;
using tv::PlayerVisual;

// Compares colours as hex text, so small float rounding doesn't matter and a failure is easy to
// read.
std::string hex_of(const eng::Vec4& v) { return eng::Color::from_vec4(v).to_hex(); }

// A figure in a tree of its own. The tree owns the visual, so `visual` is a borrowed pointer,
// valid as long as this struct. Tests write to `state` and call `frames` to let the figure react.
struct Figure {
    eng::SceneTree tree;
    std::shared_ptr<tv::PlayerState> state = std::make_shared<tv::PlayerState>();
    PlayerVisual* visual = nullptr;

    explicit Figure(const Variant& look = Variant::object(), const std::string& pet = "") {
        auto v = std::make_unique<PlayerVisual>();
        v->state = state;
        v->set_look(look, pet);  // before it enters the scene
        visual = static_cast<PlayerVisual*>(tree.root()->add_child(std::move(v)));
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree.advance(dt);
    }
    // A replaced pet can remain a child until the end of the frame, so nodes already queued for
    // deletion are not counted.
    int live_companions() const {
        int n = 0;
        for (eng::Node* c : visual->children())
            if (dynamic_cast<Companion*>(c) && !c->is_queued_for_deletion()) ++n;
        return n;
    }
};

TEST(PlayerVisual, BaseBodyHasTheRecolourListsAndTheDeviceLight) {
    Figure f;
    EXPECT_EQ(f.visual->name(), "Visual");
    // The look recolours through these lists. A new suit part whose material is missing from them
    // would keep the base colour.
    EXPECT_EQ(f.visual->suit_materials().size(), 6u);
    EXPECT_EQ(f.visual->visor_materials().size(), 1u);
    EXPECT_EQ(f.visual->light_materials().size(), 2u);
    EXPECT_EQ(hex_of(f.visual->suit_materials()[0]->albedo), PlayerVisual::C_SUIT.to_hex());
    EXPECT_FLOAT_EQ(f.visual->device_light()->light_energy, PlayerVisual::DEVICE_ENERGY);
    EXPECT_FLOAT_EQ(f.visual->device_light()->range, 5.0f);
    EXPECT_TRUE(f.visual->cosmetics().empty());
    EXPECT_EQ(f.visual->companion(), nullptr);
    // The right limbs are on the figure's right, at -x (it faces +z).
    EXPECT_LT(f.visual->pivots().right_leg->position().x, 0.0f);
    EXPECT_LT(f.visual->pivots().right_arm->position().x, 0.0f);
}

// Bad text, a number, a missing key and a look that isn't an object each fall back to the base
// colour, without disturbing the valid slots beside them.
TEST(PlayerVisual, LookColoursFallBackPerSlot) {
    struct Case {
        Variant look;
        std::string suit, visor, light;
    };
    const std::string base_suit = PlayerVisual::C_SUIT.to_hex(), base_visor = PlayerVisual::C_VISOR.to_hex(),
                      base_light = PlayerVisual::C_LIGHT.to_hex();
    const Case cases[] = {
        {{{"suit", "#34d3a6"}}, "#34d3a6", base_visor, base_light},
        {{{"suit", "pas une couleur"}, {"visor", "#f0b840"}}, base_suit, "#f0b840", base_light},
        {{{"suit", 12}, {"light", "#ffffff"}}, base_suit, base_visor, "#ffffff"},
        {Variant::array(), base_suit, base_visor, base_light},
    };
    for (const Case& c : cases) {
        Figure f(c.look);
        SCOPED_TRACE(eng::to_json(c.look));
        for (const auto& m : f.visual->suit_materials()) EXPECT_EQ(hex_of(m->albedo), c.suit);
        EXPECT_EQ(hex_of(f.visual->visor_materials()[0]->albedo), c.visor);
        // The visor glows in its own colour, so albedo and emission must change together.
        EXPECT_EQ(hex_of(f.visual->visor_materials()[0]->emission), c.visor);
        for (const auto& m : f.visual->light_materials()) {
            EXPECT_EQ(hex_of(m->albedo), c.light);
            EXPECT_EQ(hex_of(m->emission), c.light);
        }
        EXPECT_EQ(hex_of(f.visual->device_light()->light_color), c.light);
    }
}

TEST(PlayerVisual, CosmeticsAreRebuiltOnEveryLook) {
    Figure f({{"light", "#ffffff"}, {"helmet", "dome"}, {"bag", "tank"}, {"accessory", "halo"}});
    ASSERT_GE(f.visual->cosmetics().size(), 4u);
    // These references don't keep the nodes alive: they turn null once a node is freed, which the
    // end of the test relies on.
    std::vector<eng::Ref<eng::Node3D>> old = f.visual->cosmetics();
    struct Case {
        Variant look;
        size_t parts;
    };
    // The counts are of parts, not slots, as one choice can add several. An unknown name, a number
    // in place of a name and a missing key add none.
    const Case cases[] = {
        {{{"helmet", "round"}, {"bag", "none"}, {"accessory", "none"}}, 0},
        {{{"helmet", "angular"}, {"bag", "pack"}, {"accessory", "antenna"}}, 4},
        {{{"helmet", "crest"}, {"bag", "lantern"}, {"accessory", "shoulder_pad"}}, 3},
        {{{"helmet", "inconnu"}, {"bag", 3}}, 0},
    };
    for (const Case& c : cases) {
        f.visual->set_look(c.look);
        EXPECT_EQ(f.visual->cosmetics().size(), c.parts) << eng::to_json(c.look);
    }
    // Replaced parts are freed with the frame, not inside `set_look`, so the check below needs one
    // to pass.
    f.frames(1);
    for (auto& part : old) EXPECT_EQ(part.get(), nullptr) << "an earlier look's part is still there";
}

TEST(PlayerVisual, LightColourReachesLightCosmetics) {
    Figure f({{"light", "#ffffff"}, {"bag", "tank"}, {"accessory", "halo"}});
    int lit = 0;
    for (auto& ref : f.visual->cosmetics()) {
        auto* mesh = dynamic_cast<eng::GeometryInstance3D*>(ref.get());
        ASSERT_NE(mesh, nullptr);
        auto* m = dynamic_cast<eng::StandardMaterial*>(mesh->material_override.get());
        ASSERT_NE(m, nullptr);
        // Emission tells the parts that take the light colour from those that don't.
        if (m->emission_enabled) {
            ++lit;
            EXPECT_EQ(hex_of(m->albedo), "#ffffff");
        }
    }
    EXPECT_EQ(lit, 3);  // two tanks and the halo
}

TEST(PlayerVisual, ChangingTheCompanionLeavesExactlyOne) {
    Figure f({}, "FAU-0001");
    Companion* first = f.visual->companion();
    ASSERT_NE(first, nullptr);
    f.visual->set_look({}, "FAU-0001");
    // Compares pointers: a pet rebuilt for the same code would lose its place and its blink.
    EXPECT_EQ(f.visual->companion(), first) << "the same code keeps the same pet";
    f.visual->set_look({}, "FAU-0002");
    // Checked before a frame has run, when the old pet may still be waiting for deletion.
    EXPECT_EQ(f.live_companions(), 1);
    EXPECT_EQ(f.visual->companion()->code, "FAU-0002");
    f.frames(1);
    EXPECT_EQ(f.live_companions(), 1);
    // An empty code means no companion.
    f.visual->set_look({}, "");
    EXPECT_EQ(f.visual->companion(), nullptr);
    EXPECT_EQ(f.live_companions(), 0);
}

TEST(PlayerVisual, CompanionBlinksOncePerScanStart) {
    Figure f({}, "FAU-0003");
    Companion* pet = f.visual->companion();
    f.frames(2);
    f.state->set_is_scanning(true);
    f.frames(1);
    // A blink sets the timer to 0.7 s and it counts down, so about 0.68 s or more is left after
    // one frame.
    EXPECT_GT(tv::AccessKey::_blink(*pet), 0.65);
    // 30 frames take off 0.5 s, leaving about 0.2 s. A blink restarted while scanning goes on
    // would leave more.
    f.frames(30);  // still scanning: no new blink
    EXPECT_LT(tv::AccessKey::_blink(*pet), 0.25);
    // Only the change from off to on starts a blink, so scanning has to stop before the next one.
    f.state->set_is_scanning(false);
    f.frames(1);
    f.state->set_is_scanning(true);
    f.frames(1);
    EXPECT_GT(tv::AccessKey::_blink(*pet), 0.65);
}

TEST(PlayerVisual, GaitFollowsTheSpeed) {
    struct Case {
        float speed;
        bool phase_moves;
    };
    // The step cycle starts somewhere between 0.2 and 0.25, so a tiny drift in speed doesn't make
    // the legs walk.
    const Case cases[] = {{0.0f, false}, {0.2f, false}, {0.25f, true}, {4.5f, true}, {12.0f, true}};
    for (const Case& c : cases) {
        // A new figure for each speed, since the phase must start from 0 to show whether it moved.
        Figure f;
        f.state->update_motion({}, 0.0f, {c.speed, 0.0f, 0.0f});
        f.frames(20);
        EXPECT_EQ(f.visual->walk_phase() > 0.0, c.phase_moves) << c.speed;
        float lean = f.visual->pivots().body->rotation().x;
        // The lean has no such threshold and grows with speed up to 8.5: 4.5 gives 0.18 × 4.5 /
        // 8.5 ≈ 0.095, and 12 is held at 0.18.
        EXPECT_NEAR(lean, 0.18f * std::clamp(c.speed / 8.5f, 0.0f, 1.0f), 1e-4) << c.speed;
    }
}

TEST(PlayerVisual, AtRestOnlyTheIdleTermsMove) {
    Figure f;
    f.state->update_motion({}, 1.2f, {0.0f, 0.0f, 0.0f});
    // After 0.75 s the idle motion has visibly turned the head, while the legs must still be at
    // exactly 0.
    f.frames(45);
    const auto& p = f.visual->pivots();
    EXPECT_FLOAT_EQ(p.right_leg->rotation().x, 0.0f);
    EXPECT_FLOAT_EQ(p.left_leg->rotation().x, 0.0f);
    // The figure takes its yaw from the state record, also when standing still.
    EXPECT_NEAR(f.visual->rotation().y, 1.2f, 1e-5);
    EXPECT_NE(p.head->rotation().y, 0.0f);
    EXPECT_LE(std::abs(p.body->position().y), 0.015f + 1e-6);
}

TEST(PlayerVisual, ScanRaisesTheDeviceArm) {
    Figure f;
    f.state->set_is_scanning(true);
    // One second lets the arm settle at its raised angle before it is measured.
    f.frames(60);
    EXPECT_NEAR(f.visual->pivots().right_arm->rotation().x, -1.45f, 0.01f);
    // A lower bound, because the light's energy may vary during a scan; at rest it returns to
    // exactly `DEVICE_ENERGY`.
    EXPECT_GE(f.visual->device_light()->light_energy, 1.2f - 1e-4);
    f.state->set_is_scanning(false);
    f.frames(60);
    EXPECT_NEAR(f.visual->pivots().right_arm->rotation().x, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(f.visual->device_light()->light_energy, PlayerVisual::DEVICE_ENERGY);
}

// The appearance depends on the code alone, so a pet looks the same wherever it is shown.
// Saturation and value are fixed, which leaves hue and kind to tell pets apart.
TEST(Companion, SameCodeSameLookKindsVary) {
    std::set<int> kinds;
    for (const char* code : {"FAU-0001", "FAU-0002", "FAU-0003", "FAU-0004", "FAU-0005", "FAU-0006"}) {
        Companion::Appearance a = Companion::appearance_of(code), b = Companion::appearance_of(code);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_NEAR(a.colour.s(), 0.55f, 1e-3);
        EXPECT_NEAR(a.colour.v(), 0.95f, 1e-3);
        kinds.insert(a.kind);
    }
    EXPECT_GE(kinds.size(), 2u);
}

TEST(Companion, JumpsFarMovesAndFollowsNear) {
    Figure f({}, "FAU-0001");
    Companion* pet = f.visual->companion();
    // No frame has run yet, so the pet must have been placed on entering the tree rather than have
    // flown there.
    EXPECT_LT(glm::length(pet->global_position() - pet->goal()), 1e-4) << "placed at its goal at once";
    f.visual->set_position({30.0f, 0.0f, 0.0f});
    f.frames(1);
    EXPECT_LT(glm::length(pet->global_position() - pet->goal()), 0.1f) << "a 30 m move is a jump";
    f.visual->set_position({33.0f, 0.0f, 0.0f});
    f.frames(1);
    // After one frame most of the 3 m must still remain; a pet that jumped would be at its goal
    // already.
    EXPECT_GT(glm::length(pet->global_position() - pet->goal()), 2.0f) << "a 3 m move is followed";
    // Two seconds are enough to catch up to within 0.12 m.
    f.frames(120);
    EXPECT_LT(glm::length(pet->global_position() - pet->goal()), 0.12f);
}

TEST(Companion, GoalTurnsWithTheFigure) {
    Figure f({}, "FAU-0001");
    f.state->update_motion({}, eng::PI / 2, {});
    // The goal turns with the figure, which takes up the new yaw only when a frame runs.
    f.frames(1);
    eng::Vec3 g = f.visual->companion()->goal();
    // Turned a quarter to face +x, the figure's left shoulder lies toward -z.
    EXPECT_NEAR(g.x, 0.35f, 1e-4);
    // At yaw 0 the offset is (0.85, 1.45, 0.35). A quarter turn maps (x, z) to (z, -x), which
    // gives x = 0.35 and z = -0.85 and leaves the height alone.
    EXPECT_NEAR(g.z, -0.85f, 1e-4);
    EXPECT_NEAR(g.y, 1.45f, 1e-4);
}

TEST(Companion, BlinkAlternatesEveryFourteenthAndRestarts) {
    Companion pet;
    struct Case {
        double timer;
        bool lit;
    };
    // Lit means that floor(timer × 14) is even: 0.64 gives 8, lit, and 0.66 gives 9, dark. A timer
    // of 0 would also count as even, so a finished blink needs its own rule to stay dark. A new
    // blink starts at 0.7, which gives 9, so it opens with a short dark moment.
    const Case cases[] = {{0.0, false}, {0.7, false}, {0.64, true}, {0.66, false}, {1.0 / 14 + 0.001, false}, {0.06, true}, {0.15, true}};
    for (const Case& c : cases) {
        // `_blink` returns a reference to the pet's timer, so the test can set it without running
        // frames.
        tv::AccessKey::_blink(pet) = c.timer;
        EXPECT_EQ(pet.is_lit(), c.lit) << c.timer;
    }
    tv::AccessKey::_blink(pet) = 0.2;
    pet.blink();
    // A new blink replaces the 0.2 s that were left; it doesn't add to them.
    EXPECT_DOUBLE_EQ(tv::AccessKey::_blink(pet), 0.7);
}

TEST(Companion, AllPartsPulseTogetherAndFlashWhenLit) {
    Figure f({}, "FAU-0002");
    Companion* pet = f.visual->companion();
    f.frames(1);
    float energy = pet->materials()[0]->emission_energy;
    // Parts with different energies would show that one of them was left out of the pulse.
    for (auto& m : pet->materials()) EXPECT_FLOAT_EQ(m->emission_energy, energy);
    // The resting pulse stays at or below 0.8, so the flash at 4.0 stands out clearly.
    EXPECT_LE(energy, 0.8f + 1e-5);
    pet->blink();
    f.frames(5);  // 0.62 s left: floor(0.62 × 14) is even, lit
    EXPECT_FLOAT_EQ(pet->materials()[0]->emission_energy, 4.0f);
}

}  // namespace
