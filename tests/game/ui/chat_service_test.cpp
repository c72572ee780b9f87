// The chats signed in to the local stand-in of the web service: a line typed in the overlay chat
// reaches the general channel and comes back once as a mirrored line, and posting past the
// service's limit of 10 messages a minute shows the limit in the panel's warning line.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/diagnostics/access_key.h"
#include "tests/game/networking/net_world.h"
#include "tests/game/ui/chat_fixture.h"

namespace {

using tv::McChat;

using nettest::service;

class ChatOnline : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        scene = std::make_unique<tvtest::ChatScene>();
        scene->net().set_base_url(service().base());
        scene->net().login(nettest::DEMO_EMAIL, nettest::DEMO_PASSWORD);
        ASSERT_TRUE(run_until([this] { return scene->net().is_logged_in() && scene->net().is_online(); }));
        // The first load of the general channel, without waiting for the folded panel's 15 s
        // (the overlay, which looked before, shows it too).
        scene->panel().poll();
        ASSERT_TRUE(run_until([this] { return !scene->panel().lines("general").empty(); }));
    }
    void TearDown() override {
        scene.reset();
        // The session file must not sign the next test's client in.
        for (const std::string& name : eng::fs::list_dir(eng::fs::user_dir()))
            eng::fs::remove_file(eng::fs::user_path(name));
    }
    // Short frames in real time while replies arrive.
    bool run_until(const std::function<bool()>& done, double seconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            scene->advance(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Types a line into the overlay chat and sends it with Enter, as the player does.
    void say(const std::string& text) {
        McChat& chat = scene->overlay();
        if (!chat.open) {
            chat.toggle();
            scene->advance(1.0 / 60.0);
        }
        scene->type(text);
        scene->press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    }
    int shown(const std::string& bb) {
        int n = 0;
        for (const auto& l : scene->overlay().lines()) n += l.bb == bb ? 1 : 0;
        return n;
    }

    std::unique_ptr<tvtest::ChatScene> scene;
};

TEST_F(ChatOnline, ALineTypedInTheOverlayComesBackOnceAsAMirroredLine) {
    const size_t seeded = scene->panel().lines("general").size();
    say("Bonjour depuis Talmis");
    EXPECT_EQ(shown("[color=" + McChat::ECHO_COLOR.to_hex() + "]<demo> Bonjour depuis Talmis[/color]"), 1);
    const std::string mirrored = "[color=#7fdcff]demo[/color] : Bonjour depuis Talmis";
    ASSERT_TRUE(run_until([&] { return shown(mirrored) == 1; }));
    EXPECT_EQ(scene->panel().lines("general").size(), seeded + 1);
    // Later polls bring nothing new.
    for (int i = 0; i < 3; ++i) {
        scene->advance(15.0, 0.5);
        run_until([&] { return tv::AccessKey::_queue(scene->net()).empty(); });
    }
    EXPECT_EQ(shown(mirrored), 1);
    EXPECT_EQ(scene->panel().lines("general").size(), seeded + 1);
}

TEST_F(ChatOnline, TheEleventhPostWithinAMinuteShowsTheLimit) {
    for (int i = 1; i <= 10; ++i) {
        say("message " + std::to_string(i));
        ASSERT_TRUE(run_until([&] { return tv::AccessKey::_queue(scene->net()).empty(); })) << i;
        EXPECT_EQ(scene->panel().status_text(), "") << i;
    }
    say("message 11");
    ASSERT_TRUE(run_until([&] { return !scene->panel().status_text().empty(); }));
    EXPECT_EQ(scene->panel().status_text(), "Limite atteinte : 10 messages par minute.");
}

}  // namespace
