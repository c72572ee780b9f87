/*
 * Runs the codex picture store through its whole path: a lookup by code answers from memory, then
 * from the cached file, and otherwise asks for a download and returns nothing for now. The fixture
 * replaces the clock, the downloader and the service entry, so no test waits or uses the network;
 * a test plays the end of a transfer by calling the captured callback itself. Other tests hand
 * bytes straight to the store call, which judges them by status, size and content. The last tests
 * cover file names, the order of waiting requests and a store that has no downloader.
 */
#include <gtest/gtest.h>
#include <webp/encode.h>

#include "engine/core/fs.h"
#include "game/discovery/codex_images.h"
#include "tests/game/exploration_fixture.h"
#include "game/core/upward_hooks.h"

using tv::CodexImages;

namespace {

std::string png_bytes(int w, int h) {
    eng::Image image(w, h, {10, 200, 30, 255});
    std::vector<uint8_t> bytes = image.encode_png();
    return std::string(bytes.begin(), bytes.end());
}

// A request the fake downloader has accepted but not answered. Calling done plays the network's
// reply at the moment the test chooses, so the transfer stays active until then.
struct PendingDownload {
    std::string url;
    CodexImages::DownloadDone done;
};

class Images : public ::testing::Test {
protected:
    void SetUp() override {
        images = w.tree.root()->add_new_child<CodexImages>();
        // Time is a plain member, so a test gets through a waiting period by adding seconds to
        // clock.
        images->now = [this] { return clock; };
        // Returning true only says that the transfer has started. The expectations run for each
        // request, so a test that downloads anything also checks the limits handed to the
        // downloader.
        images->downloader = [this](const std::string& url, double timeout, int64_t max_bytes, CodexImages::DownloadDone done) {
            EXPECT_DOUBLE_EQ(timeout, CodexImages::TIMEOUT);
            EXPECT_EQ(max_bytes, CodexImages::MAX_BYTES);
            pending.push_back({url, std::move(done)});
            return true;
        };
        // The address comes from image_url, since image is null. It ends in the code plus .png,
        // which lets a test tell from the address alone which code was asked for.
        tv::UpwardHooks::get().service_entry = [](const std::string& code) {
            return eng::Variant{{"code", code}, {"image", nullptr}, {"image_url", "https://img.test/" + code + ".png"}};
        };
    }
    tvtest::ExplorationWorld w{false};
    CodexImages* images = nullptr;
    std::vector<PendingDownload> pending;
    double clock = 1000.0;
};

TEST_F(Images, StoredPictureIsCachedAndDecoded) {
    std::vector<std::string> ready;
    images->image_ready.connect([&](std::string c) { ready.push_back(c); });
    ASSERT_TRUE(images->store("TST-9999", "png", true, 200, png_bytes(4, 4)));
    EXPECT_TRUE(images->has_cached("TST-9999"));
    EXPECT_EQ(images->cached_path("TST-9999"), eng::fs::user_path("codex_images/TST-9999.png"));
    EXPECT_EQ(ready, std::vector<std::string>{"TST-9999"});
    auto tex = images->get_texture("TST-9999");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 4);
    // Comparing the pointers, not the sizes, shows that the second look returned the same texture
    // and decoded nothing anew.
    EXPECT_EQ(images->get_texture("TST-9999"), tex);  // kept in memory
    EXPECT_TRUE(pending.empty());
}

// The four failures are no answer at all, an HTTP error with a body, a success with an empty body,
// and a body one byte over the limit. Each has its own code, so no failure count carries over to
// the next case.
TEST_F(Images, FailedTransfersAreNotStoredAndWaitBeforeARetry) {
    struct Case {
        bool ok;
        int status;
        std::string body;
    } failures[] = {{false, 0, ""}, {true, 404, "x"}, {true, 200, ""},
                    {true, 200, std::string(size_t(CodexImages::MAX_BYTES) + 1, 'x')}};
    for (size_t i = 0; i < std::size(failures); ++i) {
        const Case& c = failures[i];
        const std::string code = "TST-999" + std::to_string(i);
        SCOPED_TRACE(code);
        pending.clear();
        EXPECT_FALSE(images->store(code, "png", c.ok, c.status, c.body));
        EXPECT_FALSE(images->has_cached(code));
        EXPECT_FALSE(images->get_texture(code));
        EXPECT_TRUE(pending.empty());  // failed just now
        // The first wait lasts 90 s, so 91 is just past it and the next look may ask again.
        clock += 91;
        EXPECT_FALSE(images->get_texture(code));
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].url, "https://img.test/" + code + ".png");
        // Ending the transfer frees its slot. Only two run at a time, so if these stayed open the
        // third case's request would wait in the queue and pending would stay empty.
        pending[0].done(true, 200, png_bytes(1, 1));
    }
}

// A small PNG whose header claims another size than it holds.
std::string png_claiming(int w, int h) {
    std::string bytes = png_bytes(2, 2);
    auto be32 = [&](size_t at, uint32_t v) {
        // Writes the value with its highest byte first, as PNG stores numbers: 4096 is 0x00001000
        // and becomes the bytes 00 00 10 00.
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xff);
    };
    // The width starts at byte 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte chunk type; the height follows 4 bytes later.
    be32(16, uint32_t(w));  // the IHDR width and height
    be32(20, uint32_t(h));
    return bytes;
}

std::string webp_bytes(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 90);
    uint8_t* out = nullptr;
    // The stride is given in bytes, hence w * 4. The library allocates the output, so it is copied
    // into the string before WebPFree releases it.
    size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
    std::string bytes(reinterpret_cast<char*>(out), size);
    WebPFree(out);
    return bytes;
}

// What a download may bring: only pictures that decode within the codex's size are kept, and
// nothing else is written, announced or asked for again at once.
TEST_F(Images, OnlyPicturesWithinTheCodexSizeAreKept) {
    // The side limit is inclusive: a picture of exactly this width or height is kept, and one more
    // pixel on either side is refused.
    const int side = CodexImages::MAX_SIDE;
    const std::string cut = png_bytes(64, 64);
    struct Shape {
        const char* name;
        std::string ext, body;
        bool kept;
    } shapes[] = {
        {"small png", "png", png_bytes(4, 4), true},
        {"largest png", "png", png_bytes(side, side), true},
        {"png one pixel too wide", "png", png_bytes(side + 1, 8), false},
        {"png one pixel too tall", "png", png_bytes(8, side + 1), false},
        {"png header claiming 4096 x 4096", "png", png_claiming(4096, 4096), false},
        {"png cut in half", "png", cut.substr(0, cut.size() / 2), false},
        {"largest webp", "webp", webp_bytes(side, 2), true},
        {"webp too wide", "webp", webp_bytes(side + 1, 2), false},
        {"text", "webp", "pas une image", false},
        {"json", "png", "[1,2,3]", false},
    };
    std::vector<std::string> ready;
    images->image_ready.connect([&](std::string c) { ready.push_back(c); });
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const std::string code = std::string("SHAPE-") + s.name;
        ready.clear();
        pending.clear();
        EXPECT_EQ(images->store(code, s.ext, true, 200, s.body), s.kept);
        EXPECT_EQ(images->has_cached(code), s.kept);
        EXPECT_EQ(ready.size(), s.kept ? 1u : 0u);
        EXPECT_EQ(images->get_texture(code) != nullptr, s.kept);
        // The clock stands still here. A refused shape is therefore still in its waiting time and
        // asks for nothing, while a kept one is answered without a download.
        EXPECT_TRUE(pending.empty());
    }
}

// A code that keeps failing is asked again after 90 s, then after 180 s, and is given up for the
// run after its third failure, however often the codex looks at it.
TEST_F(Images, FailuresBackOffThenGiveUp) {
    // Traced: the first look asks and fails. 89 s later is too early, 2 s more makes 91 and asks
    // again. After that second failure 179 s is too early and 181 s asks a third time. From then
    // on neither 1000 s nor 100000 s brings another request.
    struct Step {
        double after;  // seconds since the step before
        bool asks;     // a look at the code starts a download
    } steps[] = {{0, true}, {89, false}, {2, true}, {179, false}, {2, true}, {1000, false}, {100000, false}};
    int downloads = 0;
    for (const Step& s : steps) {
        clock += s.after;
        pending.clear();
        // Five looks in a row must lead to one request at most, so a code whose transfer is still
        // open is not asked for twice.
        for (int look = 0; look < 5; ++look) EXPECT_FALSE(images->get_texture("BAD-1"));
        ASSERT_EQ(pending.size(), s.asks ? 1u : 0u) << "after " << s.after;
        if (!pending.empty()) {
            ++downloads;
            // The transfer itself succeeds with status 200; it counts as a failure because the
            // body does not decode.
            pending[0].done(true, 200, "<html>pas une image</html>");
        }
    }
    EXPECT_EQ(downloads, CodexImages::MAX_FAILURES);
    // A picture that arrives by other means still counts.
    EXPECT_TRUE(images->store("BAD-1", "png", true, 200, png_bytes(2, 2)));
    EXPECT_TRUE(images->get_texture("BAD-1"));
}

// Pictures in memory stay within the bound: the one used least recently is released first, and
// a released picture comes back from its file when it is looked at again.
TEST_F(Images, MemoryHoldsTheMostRecentPicturesWithinItsBound) {
    const int side = CodexImages::MAX_SIDE;
    // A picture counts as four bytes per pixel. The cast comes first so that the whole product is
    // computed in 64 bits.
    const int64_t one = int64_t(side) * side * 4;
    // Rounds down to whole pictures: room for two and a half would give 2.
    const int fit = int(CodexImages::MAX_MEMORY_BYTES / one);
    ASSERT_GE(fit, 2);
    const std::string large = png_bytes(side, side);
    auto code = [](int i) { return "BIG-" + std::to_string(i); };
    for (int i = 0; i < fit; ++i) ASSERT_TRUE(images->store(code(i), "png", true, 200, large));
    EXPECT_EQ(images->memory_bytes(), fit * one);
    auto held = images->get_texture(code(0));  // the oldest, shown again: now the most recent
    ASSERT_TRUE(held);
    // If fit were 3, memory would hold 0, 1 and 2, and the look above makes 1 the oldest. Storing
    // 3 then releases 1, the look at 0 renews it, and storing 4 releases 2.
    for (int i = fit; i < 20; ++i) {
        ASSERT_TRUE(images->store(code(i), "png", true, 200, large));
        EXPECT_LE(images->memory_bytes(), CodexImages::MAX_MEMORY_BYTES);
        EXPECT_EQ(images->get_texture(code(0)), held);  // kept while it is looked at
    }
    EXPECT_EQ(images->memory_count(), size_t(fit));
    EXPECT_EQ(held->width(), side);
    auto again = images->get_texture(code(1));  // released, read back from its file
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), side);
    // Reading picture 1 back pushes another one out, so the count stays at the bound instead of
    // growing by one.
    EXPECT_EQ(images->memory_count(), size_t(fit));
    EXPECT_LE(images->memory_bytes(), CodexImages::MAX_MEMORY_BYTES);
    EXPECT_TRUE(pending.empty());
    images->clear_memory();
    EXPECT_EQ(images->memory_bytes(), 0);
}

TEST_F(Images, AnUndecodableFileIsDeletedAndFetchedAgain) {
    eng::fs::make_dirs(eng::fs::user_path(CodexImages::DIR));
    // Writes the bad file directly, since the store call would refuse these bytes. One look then
    // has to notice it, delete it and start a download, with no waiting time in between.
    ASSERT_TRUE(eng::fs::write_text(images->path_of("TST-1", "webp"), "pas une image"));
    EXPECT_FALSE(images->get_texture("TST-1"));
    EXPECT_FALSE(images->has_cached("TST-1"));
    ASSERT_EQ(pending.size(), 1u);
    pending[0].done(true, 200, png_bytes(2, 3));
    auto tex = images->get_texture("TST-1");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->height(), 3);
    // The replacement takes its extension from its own address, so it lands beside the deleted
    // webp name as a png.
    EXPECT_TRUE(eng::fs::exists(images->path_of("TST-1", "png")));
}

TEST_F(Images, DecodersAcceptPngAndWebpWithinLimits) {
    eng::Image out;
    std::vector<uint8_t> rgba(5 * 2 * 4, 128);
    uint8_t* webp = nullptr;
    size_t size = WebPEncodeLosslessRGBA(rgba.data(), 5, 2, 5 * 4, &webp);
    ASSERT_GT(size, 0u);
    std::string webp_bytes(reinterpret_cast<char*>(webp), size);
    WebPFree(webp);
    EXPECT_TRUE(CodexImages::decode(webp_bytes, out));
    EXPECT_EQ(out.width(), 5);
    // Pixel (4, 1) is the last of the 5 x 2 picture, so a right value there shows that the rows
    // were read to their end. Lossless coding makes the exact 128 a fair demand.
    EXPECT_EQ(out.get_pixel(4, 1).r, 128);
    EXPECT_TRUE(CodexImages::decode(png_bytes(3, 3), out));
    EXPECT_FALSE(CodexImages::decode(png_bytes(CodexImages::MAX_SIDE + 1, 1), out));
    // The container tags are in place but no picture follows, so recognising the header alone must
    // not be enough.
    EXPECT_FALSE(CodexImages::decode("RIFF0000WEBPnonsense", out));
    EXPECT_FALSE(CodexImages::decode("", out));
}

// The extension is lowered in case, cut before a query or fragment, and read from the last path
// part only, so y.png/img has none. A missing or unaccepted one, such as gif, becomes webp.
TEST_F(Images, FileNamesAndExtensions) {
    struct Ext {
        std::string url, ext;
    } exts[] = {
        {"https://a.test/x/IMG.PNG", "png"}, {"https://a.test/x/img.gif", "webp"}, {"https://a.test/x/img", "webp"},
        {"https://a.test/y.png/img", "webp"}, {"https://a.test/p.jpeg?v=2", "jpeg"}, {"https://a.test/p.JPG#f", "jpg"},
    };
    for (const Ext& e : exts) EXPECT_EQ(CodexImages::ext_of(e.url), e.ext) << e.url;
    EXPECT_EQ(CodexImages::file_stem("A:B/C\\D?E*F\"G|H%I<J>K"), "A_B_C_D_E_F_G_H_I_J_K");
    // The explicit length of 6 covers X, newline, Y, tab, Z and the delete character; each control
    // character turns into one underscore.
    EXPECT_EQ(CodexImages::file_stem(std::string("X\nY\tZ\x7f", 6)), "X_Y_Z_");
    EXPECT_EQ(images->path_of("FAU:01", "png"), eng::fs::user_path("codex_images/FAU_01.png"));
}

TEST_F(Images, TwoDownloadsAtATimeInOrder) {
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(images->get_texture("C-" + std::to_string(i)));
    EXPECT_FALSE(images->get_texture("C-4"));  // already waiting: not queued twice
    ASSERT_EQ(pending.size(), 2u);
    // C-0 and C-1 hold the two slots, which leaves C-2, C-3 and C-4 waiting.
    EXPECT_EQ(images->queued_count(), 3u);
    EXPECT_EQ(pending[1].url, "https://img.test/C-1.png");
    pending[0].done(false, 0, "");
    // A failed transfer frees its slot just like a successful one, and the next code in line
    // starts before the callback returns.
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[2].url, "https://img.test/C-2.png");
    EXPECT_EQ(images->active_count(), 2);

    tv::UpwardHooks::get().service_entry = [](const std::string&) { return eng::Variant::object(); };
    EXPECT_FALSE(images->get_texture("SANS-IMAGE"));
    // An entry without a picture address is never queued, so only C-3 and C-4 still wait.
    EXPECT_EQ(images->queued_count(), 2u);
}

// With no downloader set, a look must leave no trace: a code left active or queued would hold its
// place with nothing to finish it.
TEST_F(Images, WithoutADownloaderNothingIsFetched) {
    images->downloader = nullptr;
    EXPECT_FALSE(images->get_texture("C-9"));
    EXPECT_EQ(images->active_count(), 0);
    EXPECT_EQ(images->queued_count(), 0u);
}

}  // namespace
