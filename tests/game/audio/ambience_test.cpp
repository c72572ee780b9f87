/*
 * Drives tv::Ambience in a scene tree to check which loops it wants for a place and how their
 * levels move with time. The place reaches it through two static hooks, which set_place fills and
 * TearDown clears. The fade tests add the node, run frames at 60 per second, then read the track
 * levels and whether the players still run. Tracks come from the resource folder that TV_RES_DIR
 * names, so a test can take one away.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "game/audio/ambience.h"
#include "tests/support/test_support.h"

namespace {

struct Place {
    bool flight, cabin;
};

// The lambdas hold p by value, because they are called long after this function has returned.
void set_place(Place p) {
    tv::Ambience::flight_active = [p] { return p.flight; };
    tv::Ambience::in_ship_cabin = [p] { return p.cabin; };
}

class AmbienceTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The hooks are static and outlive the fixture, so a place left here would carry over into
        // the next test.
        tv::Ambience::flight_active = nullptr;
        tv::Ambience::in_ship_cabin = nullptr;
        setenv("TV_RES_DIR", tvtest::res_dir().c_str(), 1);
    }
    float level(const tv::Ambience& a, const std::string& name) {
        // An unknown name records a failure and yields 0 dB, a level that none of the fade tests
        // expects.
        for (const auto& t : a.tracks)
            if (t.name == name) return t.level_db;
        ADD_FAILURE() << "no track " << name;
        return 0.0f;
    }
    void run(eng::SceneTree& tree, double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) tree.advance(1.0 / 60.0);
    }
};

TEST_F(AmbienceTest, WantedLevelsFollowThePlace) {
    struct Case {
        Place place;
        const char* main;
        tv::Ambience::Levels levels;
    } cases[] = {
        {{false, false}, "planet", {{"planet", 0.0f}}},
        {{true, false}, "space", {{"space", 0.0f}, {"ship", -10.0f}}},
        {{true, true}, "space", {{"space", 0.0f}, {"ship", -10.0f}}},
        {{false, true}, "ship", {{"ship", 0.0f}}},
    };
    for (const auto& c : cases) {
        set_place(c.place);
        EXPECT_EQ(tv::Ambience::main_track(), c.main);
        EXPECT_EQ(tv::Ambience::wanted(), c.levels);
    }
}

TEST_F(AmbienceTest, PackagedLoopsLastAMinuteOrMore) {
    for (const char* name : {"planet", "space", "ship"}) {
        auto stream = eng::AudioStreamOggVorbis::load(eng::fs::res_path(std::string("assets/audio/amb_") + name + ".ogg"));
        ASSERT_TRUE(stream) << name;
        EXPECT_GE(stream->length_seconds(), 60.0) << name;
    }
}

TEST_F(AmbienceTest, PlanetTrackFadesInOnTheGroundThenOutInFlight) {
    eng::SceneTree tree;
    auto* amb = tree.root()->add_new_child<tv::Ambience>();
    ASSERT_EQ(amb->tracks.size(), 3u);
    EXPECT_EQ(amb->tracks[0].name, "space");
    EXPECT_FLOAT_EQ(level(*amb, "planet"), -80.0f);
    run(tree, 1.0);
    // The climb runs at about 53.33 dB a second: from -80 it stands near -26.67 after one second
    // and covers the 68 dB up to -12 in about 1.28 s, so the next half second completes it.
    EXPECT_NEAR(level(*amb, "planet"), -80.0f + 53.33f, 1.0f);
    run(tree, 0.5);
    EXPECT_FLOAT_EQ(level(*amb, "planet"), -12.0f);
    EXPECT_TRUE(amb->tracks[1].player->is_playing());
    EXPECT_FALSE(amb->tracks[0].player->is_playing());

    set_place({true, false});
    run(tree, 2.5);
    // Wanted levels of 0 and -10 end as -12 and -22, because they are applied on top of a -12 dB
    // base.
    EXPECT_FLOAT_EQ(level(*amb, "space"), -12.0f);
    EXPECT_FLOAT_EQ(level(*amb, "ship"), -22.0f);
    EXPECT_FLOAT_EQ(level(*amb, "planet"), -80.0f);
    EXPECT_FALSE(amb->tracks[1].player->is_playing());
}

TEST_F(AmbienceTest, MissingCabinTrackMeansBoardingOnlyFadesThePlanetOut) {
    std::string res = tvtest::make_temp_dir("amb-res");
    eng::fs::make_dirs(res + "/assets/audio");
    for (const char* name : {"planet", "space"})
        eng::fs::copy_file(tvtest::res_dir() + "/assets/audio/amb_" + name + ".ogg",
                           res + "/assets/audio/amb_" + name + ".ogg");
    // The folder must be switched before the node is added, as its track list is already checked
    // right after that.
    setenv("TV_RES_DIR", res.c_str(), 1);
    eng::SceneTree tree;
    auto* amb = tree.root()->add_new_child<tv::Ambience>();
    ASSERT_EQ(amb->tracks.size(), 2u);
    run(tree, 2.0);
    // The cabin wants only the ship loop, which has no track here, so both remaining tracks sink
    // to -80 and stop.
    set_place({false, true});
    run(tree, 2.5);
    EXPECT_FLOAT_EQ(level(*amb, "planet"), -80.0f);
    EXPECT_FLOAT_EQ(level(*amb, "space"), -80.0f);
    for (const auto& t : amb->tracks) EXPECT_FALSE(t.player->is_playing()) << t.name;
}

}  // namespace
