// A picture of a hosted session on the planet scene: two joined players' avatars standing on the
// terrain in front of the host, named, one in a look of its own (test-output/multiplayer/).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/app.h"
#include "game/diagnostics/access_key.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/session_avatar.h"
#include "game/player/appearance_manager.h"
#include "game/player/remote_avatar.h"
#include "game/player/player_visual.h"
#include "game/ship/shared_ship.h"
#include "tests/game/networking/session_world.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

// Hosts a session inside the planet scene, joins two scripted peers over a real link, places their
// avatars and saves the rendered frame. The session is hosted in the scene's setup callback, and
// the peers then connect, greet and declare themselves ready one after the other. Positions are
// written only once both avatars exist, and some frames run before anything is checked, because
// avatars glide to their place.
TEST(SessionPictures, TwoNamedAvatarsOnTerrain) {
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    eng::App app(options);
    ASSERT_TRUE(app.init());
    tv::MultiplayerManager* mm = nullptr;
    const int port = nettest::free_udp_port();
    tvtest::PlanetScene scene({}, [&](tvtest::PlanetScene& s) {
        mm = s.tree.root()->add_new_child<tv::MultiplayerManager>();
        mm->start({"--tv-test"});
        tv::register_session_figures();
        // Only "lia" brings an appearance and a companion. Any other token gets a bare name, so
        // the two figures can be told apart.
        mm->verifier = [](const std::string& token) -> eng::Variant {
            if (token == "lia")
                return {{"username", "Lia"},
                        {"appearance", {{"suit", "#34d3a6"}, {"visor", "#f0b840"}, {"light", "#ffffff"},
                                        {"helmet", "dome"}, {"bag", "tank"}, {"accessory", "halo"}}},
                        {"companion", "FAU-0002"}};
            return {{"username", "Noé"}};
        };
        ASSERT_TRUE(mm->host("Salon", port, "code", 4));
    });
    std::vector<std::unique_ptr<nettest::ScriptedPeer>> peers;
    // Each pass advances one frame and sleeps 1 ms so the sockets can deliver, up to 3000 passes
    // or 50 s of game time. The peers live outside the tree and must be polled by hand.
    auto pump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            scene.tree.advance(1.0 / 60.0);
            for (auto& p : peers) p->mp.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    for (const char* token : {"lia", "noe"}) {
        peers.push_back(std::make_unique<nettest::ScriptedPeer>());
        nettest::ScriptedPeer* p = peers.back().get();
        ASSERT_TRUE(p->connect(port));
        ASSERT_TRUE(pump([&] { return p->connected(); }));
        p->hello(token);
        p->call("_srv_ready");
        ASSERT_TRUE(pump([&] { return mm->avatar(p->id()) != nullptr; }));
    }
    // Both stand a few metres ahead of the host's player, facing it.
    const tv::PlayerController& me = scene.player();
    const float yaw = tv::GameManager::get()->local_player_state->yaw;
    // Two level directions at right angles: at yaw 0, ahead is +z and side is +x.
    const eng::Vec3 ahead{std::sin(yaw), 0.0f, std::cos(yaw)}, side{std::cos(yaw), 0.0f, -std::sin(yaw)};
    int i = 0;
    for (auto& p : peers) {
        // i++ hands out the old value, so the first peer goes to -1.3 and the second to +1.3. By
        // the _apply_state call i is already 1 for the first peer, so its last argument is true
        // for that peer only.
        const eng::Vec3 spot = me.global_position() + ahead * 5.0f + side * (i++ == 0 ? -1.3f : 1.3f);
        tv::AccessKey::_apply_state(*mm, p->id(), scene.world->ground(spot.x, spot.z), yaw + float(M_PI), 0.0f, i == 1);
    }
    // At 1/30 s a frame closes about 0.47 of the gap (14 / 30), so after 20 frames practically
    // nothing of it is left.
    for (int f = 0; f < 20; ++f) {
        app.step_frame(scene.tree, 1.0 / 30.0);
        for (auto& p : peers) p->mp.poll();
    }
    auto* lia = dynamic_cast<tv::RemoteAvatar*>(mm->avatar(peers[0]->id()));
    ASSERT_TRUE(lia && lia->visual());
    EXPECT_TRUE(lia->visible());
    EXPECT_EQ(eng::get_string(lia->visual()->look(), "helmet"), "dome");
    EXPECT_EQ(lia->visual()->companion_code(), "FAU-0002");
    EXPECT_EQ(lia->name_label()->text, "Lia");
    EXPECT_FALSE(mm->avatar(1)->visible());  // the host's own avatar
    eng::Image img = app.capture_frame();
    ASSERT_EQ(img.width(), 1280);
    ASSERT_EQ(img.height(), 720);
    EXPECT_TRUE(img.save_png(tvtest::output_dir("multiplayer") + "/two_avatars.png"));
    peers.clear();
    mm->leave();
}

}  // namespace
