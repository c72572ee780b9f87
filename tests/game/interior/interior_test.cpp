/*
 * Plays visits to interior rooms inside the planet scene, from the entry fade to the return
 * outdoors. The room fixture opens an interior, advances time past the fade and places the body at
 * chosen points, after which tests read prompts, trigger usables and compare the outdoor state
 * with what it was before. One interior is current at a time, and it takes no actions while its
 * fade runs, so time must be advanced between opening, using and leaving. A small custom room
 * covers usables that are aimed at and controls that are held.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/format.h"
#include "engine/math/variant_math.h"
#include "engine/scene/light_3d.h"
#include "game/interior/fps_body.h"
#include "game/interior/interior.h"
#include "game/core/upward_hooks.h"
#include "game/interior/lab_interior.h"
#include "game/core/player_state.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

using tv::Interior;
using tv::LabInterior;

// The planet scene with a laboratory room entered (or about to be).
struct Room : tvtest::PlanetScene {
    // Records the body handed to the display: the room's body after entry, null after leaving. The
    // lambda keeps this, so the fixture must outlive its use.
    Room() {
        tv::UpwardHooks::get().set_fps = [this](eng::Node* b) { hud_body = b; };
    }
    // Keyed by light, so masks taken before, during and after a visit can be compared light by
    // light.
    std::map<eng::DirectionalLight3D*, unsigned> light_masks() {
        std::map<eng::DirectionalLight3D*, unsigned> out;
        world->walk([&](eng::Node* n) {
            if (auto* l = dynamic_cast<eng::DirectionalLight3D*>(n)) out[l] = l->light_cull_mask;
        });
        return out;
    }
    LabInterior* enter(const std::string& building_id = "laboratoire_1") {
        auto room = std::make_unique<LabInterior>();
        room->building_id = building_id;
        auto* lab = static_cast<LabInterior*>(Interior::open(std::move(room), *world));
        // Long enough for the entry fade to end: the room is still busy after 0.1 s and accepts
        // actions after 0.9 s.
        advance(0.9);
        return lab;
    }
    void leave(Interior* room) {
        room->leave();
        advance(0.9);
    }
    // Puts the body at a room-local floor point.
    void stand(Interior* room, const eng::Vec3& local) {
        room->body->set_global_position(room->global_position() + local);
        // Clears speed left from earlier movement, so the body does not drift off the chosen point
        // when time advances.
        room->body->velocity = eng::Vec3(0.0f);
    }

    eng::Node* hud_body = nullptr;
};

TEST(InteriorEntry, EnteringHidesAndFreezesThePlayerAndLeavingPutsEverythingBack) {
    Room s;
    s.advance(0.2);
    const auto masks = s.light_masks();
    ASSERT_FALSE(masks.empty()) << "the planet has its sun";
    const eng::Vec3 out = s.player().global_position();
    // A distinctive heading set before entry, so that its return at the end shows it was kept and
    // not just left at a default.
    s.player().state->yaw = 0.7f;

    LabInterior* lab = s.enter();
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(Interior::current, lab);
    ASSERT_NE(lab->body.get(), nullptr);
    EXPECT_FALSE(lab->busy);
    EXPECT_FALSE(s.player().visible());
    EXPECT_EQ(s.player().process_mode(), eng::ProcessMode::Disabled);
    EXPECT_EQ(s.hud_body, lab->body.get());
    // The room remembers the outdoor point itself, which the return and a save made inside both
    // depend on.
    EXPECT_NEAR(glm::length(lab->exterior_pos - out), 0.0f, 1e-3);
    EXPECT_EQ(lab->global_position(), Interior::FAR);
    // Outdoor lights lose the room's layer bits and keep the rest, so the sun does not light the
    // interior. A light missing from the first reading would make at() throw.
    for (auto [light, mask] : s.light_masks()) EXPECT_EQ(mask, masks.at(light) & ~Interior::MASK_BITS);
    EXPECT_TRUE(lab->body->camera->current());

    // A second entry while inside is refused.
    EXPECT_EQ(Interior::open(std::make_unique<LabInterior>(), *s.world), nullptr);

    s.advance(0.5);  // a frozen player stays where it was
    EXPECT_NEAR(glm::length(s.player().global_position() - out), 0.0f, 1e-3);

    s.leave(lab);
    EXPECT_EQ(Interior::current, nullptr);
    EXPECT_TRUE(s.player().visible());
    // Inherit, and not merely something other than Disabled: the player follows its parent's
    // processing again.
    EXPECT_EQ(s.player().process_mode(), eng::ProcessMode::Inherit);
    EXPECT_EQ(s.hud_body, nullptr);
    EXPECT_NEAR(glm::length(s.player().global_position() - out), 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(s.player().state->yaw, 0.7f);
    EXPECT_EQ(s.light_masks(), masks) << "every light gets back exactly its former mask";
    EXPECT_TRUE(s.rig().camera->current());
    EXPECT_EQ(s.world->find_child("LabInterior", false), nullptr) << "the room is freed";
}

TEST(InteriorEntry, StationsAndExitDoNothingDuringTheFade) {
    Room s;
    int opened = 0;
    tv::UpwardHooks::get().open_lab_analysis = [&] { ++opened; };
    auto* lab = static_cast<LabInterior*>(Interior::open(std::make_unique<LabInterior>(), *s.world));
    s.advance(0.1);
    // Guards the test itself: were the fade already over, the refusals checked below would prove
    // nothing.
    ASSERT_TRUE(lab->busy);
    lab->open_analysis();
    EXPECT_EQ(opened, 0);
    // Called during the fade, this must be dropped and not queued. The 0.8 s that follow would be
    // enough for a delayed exit to begin and show up as a change of current room.
    lab->leave();
    s.advance(0.8);
    EXPECT_EQ(Interior::current, lab) << "an exit during the entry is ignored";
    lab->open_analysis();
    EXPECT_EQ(opened, 1);
}

TEST(InteriorEntry, ASaveMadeInsideRecordsTheOutdoorPosition) {
    Room s;
    s.advance(0.2);
    const eng::Vec3 out = s.player().global_position();
    LabInterior* lab = s.enter();
    // Moves the body off its spawn point, so the saved position cannot match by chance with
    // anything in the room.
    s.stand(lab, {2.0f, 0.1f, 0.0f});
    s.advance(0.3);
    const eng::Variant saved = s.gm->to_dict();
    eng::Vec3 pos;
    ASSERT_TRUE(eng::variant_to_vec3(eng::get_list(eng::get_dict(saved, "player"), "pos"), pos)) << saved.dump();
    // The room stands at its far-off location, so a position within 1 m of the entry point can
    // only be the outdoor one.
    EXPECT_LT(glm::length(pos - out), 1.0f);
}

TEST(LabRoom, PromptsAtEachStationAndTheirPanels) {
    Room s;
    std::vector<std::string> calls;
    tv::UpwardHooks::get().open_lab_analysis = [&] { calls.push_back("analysis"); };
    tv::UpwardHooks::get().open_lab_bench = [&](const std::string& id) { calls.push_back("bench " + id); };
    tv::UpwardHooks::get().open_lab_storage = [&](const std::string& id) { calls.push_back("storage " + id); };
    LabInterior* lab = s.enter("lab_a");
    struct Spot {
        eng::Vec3 at;
        const char* prompt;
        const char* call;
    };
    // Points are local to the room. An empty call marks the exit spots, where just the prompt is
    // read, since interacting there would end the visit. The spawn point already lies within reach
    // of the exit.
    const std::vector<Spot> spots = {{{-3.2f, 0.1f, -2.5f}, "Terminal d'analyse", "analysis"},
                                     {{0.0f, 0.1f, -0.6f}, "Établi de recherche", "bench lab_a"},
                                     {{2.9f, 0.1f, -2.0f}, "Rangement du laboratoire", "storage lab_a"},
                                     {{0.0f, 0.1f, 3.0f}, "Sortir du laboratoire", ""},
                                     {LabInterior::SPAWN, "Sortir du laboratoire", ""}};
    for (const Spot& spot : spots) {
        s.stand(lab, spot.at);
        EXPECT_EQ(lab->body->prompt_fps(), spot.prompt);
        if (!*spot.call) continue;
        lab->body->interact_fps();
        ASSERT_FALSE(calls.empty());
        // The bench and the storage receive the building id the room was entered with, here lab_a,
        // while the analysis terminal takes none.
        EXPECT_EQ(calls.back(), spot.call);
    }
    // A point out of reach of all four usables: the prompt is empty and interacting gives a notice
    // instead of doing nothing silently.
    s.stand(lab, {-2.0f, 0.1f, 2.0f});
    EXPECT_EQ(lab->body->prompt_fps(), "");
    lab->body->interact_fps();
    EXPECT_EQ(s.toast_count("Rien à utiliser ici."), 1);
    // The exit leaves through its usable.
    s.stand(lab, {0.0f, 0.1f, 3.0f});
    lab->body->interact_fps();
    s.advance(0.9);
    EXPECT_EQ(Interior::current, nullptr);
}

TEST(LabRoom, TheRoomIsTheSameOnEveryVisit) {
    Room s;
    auto layout = [](Interior* room) {
        std::vector<std::string> out;
        room->walk([&](eng::Node* n) {
            if (auto* m = dynamic_cast<eng::MeshInstance3D*>(n)) {
                const eng::Vec3 p = m->position();
                // Three decimals make positions comparable as text, and keeping them in walk order
                // means a reordered or shifted mesh changes the list.
                out.push_back(eng::format("%.3f %.3f %.3f", p.x, p.y, p.z));
            }
        });
        return out;
    };
    LabInterior* first = s.enter();
    const auto a = layout(first);
    // Keeps the comparison below from passing on two empty or half-built rooms.
    EXPECT_GT(a.size(), 70u);
    s.leave(first);
    LabInterior* second = s.enter();
    EXPECT_EQ(layout(second), a);
    EXPECT_EQ(second->usables.size(), 4u);
    // The door comes last of the four usables, after the three stations.
    EXPECT_EQ(second->usables.back().id, "door");
}

TEST(LabRoom, TheBodyWalksTheRoomAndStaysInsideItsWalls) {
    Room s;
    LabInterior* lab = s.enter();
    s.advance(0.3);
    const float floor = lab->body->global_position().y - Interior::FAR.y;
    EXPECT_NEAR(floor, 0.0f, 0.1f) << "standing on the room's floor";
    lab->body->input->touch_move = {0.0f, -1.0f};  // forward, toward the back wall
    s.advance(4.0);
    const eng::Vec3 local = lab->body->global_position() - lab->global_position();
    // The back wall is at z = -4, so the centre of the body must stop one radius short of it, with
    // 5 cm of tolerance. Four seconds of walking are enough to reach it.
    EXPECT_GT(local.z, -4.0f + tv::FpsBody::RADIUS - 0.05f);
    EXPECT_LT(local.z, 0.0f) << "it walked";
}

// A room of one aimed spot and a held control.
class AimRoom : public Interior {
public:
    AimRoom() : Interior("AimRoom") {}
    // Both usables share the same floor point and the same 1.8 range, so standing at the spawn
    // satisfies each of them. They differ in their aim points, 2 m ahead and 4 m behind, and that
    // decides which can be used.
    void build() override {
        aim_mode = true;
        box({8, 0.2f, 8}, {0, -0.1f, 0}, glow_mat({0.5f, 0.5f, 0.5f}));
        spawn = {0.0f, 0.1f, 0.0f};
        door_pos = {0.0f, 0.0f, 4.0f};
        // Using the lever sets grab_id, which puts the body into holding mode until a second
        // interaction clears it.
        add_usable({0, 0, 0}, "Levier", [this] { grab_id = "thrust"; }, 1.8f, {0.0f, 1.6f, -2.0f}, 0.25f, "lever");
        add_usable({0, 0, 0}, "Loin", [] {}, 1.8f, {0.0f, 1.6f, 4.0f}, 0.25f, "far");
    }
    void grab_motion(const eng::Vec2& m) override { moved += m; }
    std::string grab_prompt() const override { return "Relâcher"; }
    eng::Vec2 moved{0.0f};
};

TEST(AimedUsables, ReachAimAndHeldControls) {
    Room s;
    auto* room = static_cast<AimRoom*>(Interior::open(std::make_unique<AimRoom>(), *s.world));
    s.advance(0.9);
    ASSERT_NE(room->body.get(), nullptr);
    tv::FpsBody& body = *room->body.get();
    struct Look {
        eng::Vec3 at;  // room-local
        const char* prompt;
    };
    // Looks in turn at the lever, at the far usable and at empty space. The second gives no prompt
    // although it is aimed at exactly, because its aim point is too far away.
    for (Look l : {Look{{0.0f, 1.6f, -2.0f}, "Levier"}, Look{{0.0f, 1.6f, 4.0f}, ""}, Look{{3.0f, 3.0f, -1.0f}, ""}}) {
        body.look_at_point(room->global_position() + l.at);
        EXPECT_EQ(body.prompt_fps(), l.prompt) << l.at.z;
    }
    // Differs from a room without aim mode, where the same action posts a "Rien à utiliser ici."
    // notice.
    body.interact_fps();  // aiming at nothing does nothing, without a notice
    EXPECT_EQ(s.toast_count("Rien"), 0);
    body.look_at_point(room->global_position() + eng::Vec3(0.0f, 1.6f, -2.0f));
    body.interact_fps();
    ASSERT_EQ(room->grab_id, "thrust");
    EXPECT_EQ(body.prompt_fps(), "Relâcher");
    const eng::Vec3 before = body.global_position();
    // Walking input is given on purpose while the lever is held, and the body must stay within 5
    // cm of its place.
    body.input->touch_move = {0.0f, -1.0f};
    s.advance(0.5);
    EXPECT_LT(glm::length(body.global_position() - before), 0.05f) << "no walking while holding";
    EXPECT_TRUE(body.grab_drag({10.0f, 0.0f}));
    // The body scales the drag before passing it to the room: 10 units of motion arrive as 6.
    EXPECT_FLOAT_EQ(room->moved.x, 6.0f);
    body.interact_fps();
    EXPECT_EQ(room->grab_id, "");
    // The result tells the caller whether the drag was taken by a held control. After release it
    // is false, so the same motion is free for other uses.
    EXPECT_FALSE(body.grab_drag({10.0f, 0.0f}));
}

}  // namespace
