/*
 * Plays streams through AudioStreamPlayer nodes and measures the samples that AudioServer mixes.
 * No device runs, so a test moves the sound on by itself: pull asks the server for mixed blocks,
 * while tree.advance lets the players' own frame step run. The server is one object shared by all
 * tests, so buses and volumes outlive a test, whereas the tree and its players belong to a single
 * one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/audio/tone.h"
#include "engine/core/scene_tree.h"
#include "ogg_encode.h"
#include "tests/support/test_support.h"

namespace {

using namespace eng;

constexpr int OUT = AudioServer::OUTPUT_RATE;

// Left channel of the mix, pulled in device-sized blocks.
std::vector<float> pull(double seconds) {
    std::vector<float> left;
    // The mix is interleaved stereo: 1024 frames take 2048 floats, and the left channel sits at
    // the even indices.
    std::vector<float> block(2 * 1024);
    int frames = int(seconds * OUT);
    // Only whole blocks are mixed and the surplus is cut off afterwards, so voices move on by a
    // multiple of 1024 frames, often a little more than the time asked for.
    while (int(left.size()) < frames) {
        AudioServer::get().mix(block.data(), 1024);
        for (int i = 0; i < 1024; ++i) left.push_back(block[2 * size_t(i)]);
    }
    left.resize(size_t(frames));
    return left;
}

// Root mean square over the half-open window from..to, in seconds. The end is clamped to the
// buffer, and an empty window gives 0 instead of dividing by zero.
float rms(const std::vector<float>& s, double from, double to) {
    size_t a = size_t(from * OUT), b = std::min(s.size(), size_t(to * OUT));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? float(std::sqrt(sum / double(b - a))) : 0.0f;
}

// A flat signal at the output rate needs no resampling, so any mixed sample shows the gain
// directly: 16384 of 32768 is 0.5.
std::shared_ptr<AudioStreamSample> constant(int16_t value, double seconds) {
    return std::make_shared<AudioStreamSample>(std::vector<int16_t>(size_t(seconds * OUT), value), OUT);
}

struct Audio : ::testing::Test {
    SceneTree tree;
    // Only the master bus is reset here; a test that changes another bus has to restore it itself.
    void SetUp() override {
        AudioServer& s = AudioServer::get();
        s.set_bus_volume_db("Master", 0);
        s.set_bus_mute("Master", false);
    }
    // The tree owns the player, so the returned pointer is borrowed and ends with the node.
    AudioStreamPlayer* player(std::shared_ptr<AudioStream> stream, const std::string& bus = "Master") {
        auto* p = tree.root()->add_new_child<AudioStreamPlayer>();
        p->set_stream(std::move(stream));
        p->set_bus(bus);
        return p;
    }
};

TEST_F(Audio, TestsRunOnTheNullDevice) {
    EXPECT_FALSE(AudioServer::get().open_device());
    EXPECT_FALSE(AudioServer::get().has_device());
}

TEST_F(Audio, ToneLengthsAndShape) {
    struct Case {
        double freq, seconds;
        size_t samples;
    };
    // Lengths are seconds times 22050: 0.18 s gives 3969 samples, 0.22 s gives 4851 and 1.2 s
    // gives 26460.
    for (const Case& c : {Case{330, 0.18, 3969}, Case{660, 0.22, 4851}, Case{90, 1.2, 26460}}) {
        SCOPED_TRACE(c.freq);
        std::vector<int16_t> t = fading_tone(c.freq, c.seconds);
        ASSERT_EQ(t.size(), c.samples);
        // Widened to double, the float 0.22 lies just below 0.22, and cutting off the product with
        // 22050 would give 4850 samples instead of 4851.
        EXPECT_EQ(fading_tone(c.freq, float(c.seconds)).size(), c.samples);  // a float duration too
        EXPECT_EQ(t[0], 0);
        int16_t peak = 0;
        for (int16_t v : t) peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
        // The fade starts at once, so even the first crest stays slightly under the full 9000.
        EXPECT_LE(peak, 9000);
        EXPECT_GT(peak, 8000);
        const size_t i = 37;
        double n = double(c.samples);
        // Sine times 9000 times a straight fade from 1 to 0, cut towards zero; one sample away
        // from the start pins down frequency, level and fade together.
        EXPECT_EQ(t[i], int16_t(std::trunc(std::sin(2 * M_PI * c.freq * double(i) / 22050) * 9000 * (1 - double(i) / n))));
        // At the last sample the fade is 1/n, so 3969 samples leave about 2.3 of 9000; the bound
        // allows twice that plus one.
        EXPECT_LE(std::abs(t.back()), 9000.0 / n * 2 + 1);  // faded out
    }
    auto stream = fading_tone_stream(330, 0.18);
    EXPECT_EQ(stream->rate(), 22050);
    EXPECT_EQ(stream->frame_count(), 3969);
}

TEST_F(Audio, BusVolumeAndMuteScaleTheMix) {
    AudioServer& s = AudioServer::get();
    int music = s.add_bus("Musique");
    // Adding a name that exists returns the same index, so callers may add a bus without asking
    // first. An unknown name looks up as -1.
    EXPECT_EQ(s.add_bus("Musique"), music);
    EXPECT_EQ(s.bus_index("Master"), 0);
    EXPECT_EQ(s.bus_name(music), "Musique");
    EXPECT_EQ(s.bus_index("Nulle part"), -1);

    auto* p = player(constant(16384, 2.0), "Musique");  // 0.5 full scale
    p->set_volume_db(-6);
    p->play();
    struct Case {
        float master_db, bus_db;
        bool master_mute, bus_mute;
        float expected;
    };
    const float half = 0.5f;
    // Gains multiply, so decibels add up along the path: -6 on the player, -12 on the bus and -6
    // on the master make -24 dB. A mute on either bus silences the voice whatever the volumes are.
    const std::vector<Case> cases = {
        {0, 0, false, false, half * db_to_linear(-6)},
        {0, -12, false, false, half * db_to_linear(-18)},
        {-6, -12, false, false, half * db_to_linear(-24)},
        {0, 0, false, true, 0},
        {0, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        s.set_bus_volume_db("Master", c.master_db);
        s.set_bus_volume_db("Musique", c.bus_db);
        s.set_bus_mute("Master", c.master_mute);
        s.set_bus_mute("Musique", c.bus_mute);
        EXPECT_FLOAT_EQ(s.bus_volume_db("Musique"), c.bus_db);
        EXPECT_EQ(s.is_bus_mute("Musique"), c.bus_mute);
        std::vector<float> out = pull(0.05);
        EXPECT_NEAR(out[100], c.expected, 1e-4f) << c.master_db << " " << c.bus_db;
    }
    // Back to neutral, both for the next measurement and because this bus stays in the shared
    // server after the test.
    s.set_bus_volume_db("Musique", 0);
    s.set_bus_mute("Musique", false);
    s.set_bus_mute("Master", false);
    p->set_volume_db(0);  // the playing voice follows at once
    EXPECT_NEAR(pull(0.01)[10], half, 1e-4f);

    auto* stray = player(constant(8192, 1.0), "Inconnu");  // an unknown bus plays on the master
    // The first player has to stop, otherwise its 0.5 would be added to the 0.25 expected from the
    // stray one.
    p->stop();
    stray->play();
    EXPECT_NEAR(pull(0.01)[10], 0.25f, 1e-4f);
}

// Encodes a mono sine of amplitude 0.5, whose RMS is about 0.35; the tests take anything above
// 0.25 as audible, which leaves room for the loss of the codec.
std::vector<uint8_t> our_ogg(double seconds, double freq) {
    std::vector<float> samples(size_t(seconds * 22050));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * float(std::sin(2 * M_PI * freq * double(i) / 22050));
    return tvtest::encode_ogg_mono(samples, 22050);
}

TEST_F(Audio, OwnOggStreamDecodesAndLoops) {
    std::string error;
    auto stream = AudioStreamOggVorbis::load_from_memory(our_ogg(0.25, 440), &error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->rate(), 22050);
    EXPECT_EQ(stream->channels(), 1);
    EXPECT_NEAR(stream->length_seconds(), 0.25, 0.01);

    stream->loop = true;
    auto* p = player(stream);
    p->play();
    std::vector<float> out = pull(1.0);
    EXPECT_TRUE(p->is_playing());
    // One second out of a 0.25 s stream needs several turns. A gap at a seam would lower the level
    // of the 50 ms window it falls into.
    for (double t = 0.05; t < 0.95; t += 0.1) EXPECT_GT(rms(out, t, t + 0.05), 0.25f) << "at " << t << " s";
    // 440 Hz: about 880 sign changes a second, every turn of the loop alike.
    int crossings = 0;
    // The window is 0.2 s long, so 880 changes a second give 176; a wrong resampling rate would
    // move the count far beyond the tolerance of 8.
    for (size_t i = size_t(0.3 * OUT); i < size_t(0.5 * OUT); ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_NEAR(crossings, 176, 8);
    // The position wraps with the loop: after a second of sound it is still within the stream's
    // length.
    EXPECT_LT(p->playback_position(), 0.26);
    p->stop();
    EXPECT_FALSE(p->is_playing());
    EXPECT_EQ(AudioServer::get().voice_count(), 0);
}

TEST_F(Audio, AStreamThatDoesNotLoopEndsOnce) {
    auto stream = AudioStreamOggVorbis::load_from_memory(our_ogg(0.25, 440));
    ASSERT_TRUE(stream);
    auto* p = player(stream);
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    p->play();
    std::vector<float> out = pull(0.5);
    EXPECT_GT(rms(out, 0.05, 0.2), 0.25f);
    // Measured from 0.27 s and not 0.25, since the decoded length is only expected to match within
    // 0.01 s.
    EXPECT_LT(rms(out, 0.27, 0.5), 1e-4f);
    EXPECT_FALSE(p->is_playing());
    // Two frames pass so that a signal repeated on each frame would be counted twice.
    tree.advance(1.0 / 60);
    tree.advance(1.0 / 60);
    EXPECT_EQ(finished, 1);

    // On the null device nobody pulls the mix: the player keeps time by itself.
    p->play();
    // Ten frames make 0.167 s, still inside the 0.25 s stream; ten more reach 0.333 s, past its
    // end, and finished fires a second time.
    for (int i = 0; i < 10; ++i) tree.advance(1.0 / 60);
    EXPECT_TRUE(p->is_playing());
    EXPECT_NEAR(p->playback_position(), 10.0 / 60, 0.002);
    for (int i = 0; i < 10; ++i) tree.advance(1.0 / 60);
    EXPECT_FALSE(p->is_playing());
    EXPECT_EQ(finished, 2);
}

TEST_F(Audio, ReplacingTheStreamStopsTheSoundAndPlayRestarts) {
    auto* p = player(fading_tone_stream(330, 0.18));
    p->set_volume_db(-16);
    p->play();
    EXPECT_EQ(AudioServer::get().voice_count(), 1);
    p->set_stream(fading_tone_stream(660, 0.22));
    EXPECT_FALSE(p->is_playing());
    // Playing twice restarts the one voice from the beginning; a second voice would double the
    // sound and never be stopped by the player.
    p->play();
    p->play();
    EXPECT_EQ(AudioServer::get().voice_count(), 1);
    EXPECT_NEAR(p->playback_position(), 0.0, 1e-9);
    // remove_child hands over ownership and reset destroys the player. Its voice must leave the
    // server with it, or the mix would go on playing for a node that is gone.
    tree.root()->remove_child(p).reset();
    EXPECT_EQ(AudioServer::get().voice_count(), 0);
}

TEST_F(Audio, BadOggDataIsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(AudioStreamOggVorbis::load_from_memory({1, 2, 3, 4, 5}, &error));
    EXPECT_FALSE(error.empty());
    std::vector<uint8_t> cut = our_ogg(0.25, 440);
    // Forty bytes keep the start of the first Ogg page but not a complete Vorbis header.
    cut.resize(40);
    EXPECT_FALSE(AudioStreamOggVorbis::load_from_memory(cut, &error));
    EXPECT_FALSE(AudioStreamOggVorbis::load(tvtest::make_temp_dir("ogg") + "/absent.ogg", &error));
    // The message names the file, so a caller can show it as it is.
    EXPECT_NE(error.find("absent.ogg"), std::string::npos);

    std::string path = tvtest::make_temp_dir("ogg") + "/amb_test.ogg";
    std::vector<uint8_t> good = our_ogg(0.1, 220);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
    auto loaded = AudioStreamOggVorbis::load(path, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_NEAR(loaded->length_seconds(), 0.1, 0.01);
}

}  // namespace
