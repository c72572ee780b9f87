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

struct PendingDownload {
    std::string url;
    CodexImages::DownloadDone done;
};

class Images : public ::testing::Test {
protected:
    void SetUp() override {
        images = w.tree.root()->add_new_child<CodexImages>();
        images->now = [this] { return clock; };
        images->downloader = [this](const std::string& url, double timeout, int64_t max_bytes, CodexImages::DownloadDone done) {
            EXPECT_DOUBLE_EQ(timeout, CodexImages::TIMEOUT);
            EXPECT_EQ(max_bytes, CodexImages::MAX_BYTES);
            pending.push_back({url, std::move(done)});
            return true;
        };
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
    EXPECT_EQ(images->get_texture("TST-9999"), tex);  // kept in memory
    EXPECT_TRUE(pending.empty());
}

TEST_F(Images, FailedTransfersAreNotStoredAndWaitBeforeARetry) {
    struct Case {
        bool ok;
        int status;
        std::string body;
    } failures[] = {{false, 0, ""}, {true, 404, "x"}, {true, 200, ""},
                    {true, 200, std::string(size_t(CodexImages::MAX_BYTES) + 1, 'x')}};
    for (const Case& c : failures) EXPECT_FALSE(images->store("TST-9998", "png", c.ok, c.status, c.body));
    EXPECT_FALSE(images->has_cached("TST-9998"));
    EXPECT_FALSE(images->get_texture("TST-9998"));
    EXPECT_TRUE(pending.empty());  // failed just now
    clock += 91;
    EXPECT_FALSE(images->get_texture("TST-9998"));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].url, "https://img.test/TST-9998.png");
}

TEST_F(Images, AnUndecodableFileIsDeletedAndFetchedAgain) {
    ASSERT_TRUE(images->store("TST-1", "webp", true, 200, "pas une image"));
    EXPECT_FALSE(images->get_texture("TST-1"));
    EXPECT_FALSE(images->has_cached("TST-1"));
    ASSERT_EQ(pending.size(), 1u);
    pending[0].done(true, 200, png_bytes(2, 3));
    auto tex = images->get_texture("TST-1");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->height(), 3);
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
    EXPECT_EQ(out.get_pixel(4, 1).r, 128);
    EXPECT_TRUE(CodexImages::decode(png_bytes(3, 3), out));
    EXPECT_FALSE(CodexImages::decode(png_bytes(CodexImages::MAX_SIDE + 1, 1), out));
    EXPECT_FALSE(CodexImages::decode("RIFF0000WEBPnonsense", out));
    EXPECT_FALSE(CodexImages::decode("", out));
}

TEST_F(Images, FileNamesAndExtensions) {
    struct Ext {
        std::string url, ext;
    } exts[] = {
        {"https://a.test/x/IMG.PNG", "png"}, {"https://a.test/x/img.gif", "webp"}, {"https://a.test/x/img", "webp"},
        {"https://a.test/y.png/img", "webp"}, {"https://a.test/p.jpeg?v=2", "jpeg"}, {"https://a.test/p.JPG#f", "jpg"},
    };
    for (const Ext& e : exts) EXPECT_EQ(CodexImages::ext_of(e.url), e.ext) << e.url;
    EXPECT_EQ(CodexImages::file_stem("A:B/C\\D?E*F\"G|H%I<J>K"), "A_B_C_D_E_F_G_H_I_J_K");
    EXPECT_EQ(CodexImages::file_stem(std::string("X\nY\tZ\x7f", 6)), "X_Y_Z_");
    EXPECT_EQ(images->path_of("FAU:01", "png"), eng::fs::user_path("codex_images/FAU_01.png"));
}

TEST_F(Images, TwoDownloadsAtATimeInOrder) {
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(images->get_texture("C-" + std::to_string(i)));
    EXPECT_FALSE(images->get_texture("C-4"));  // already waiting: not queued twice
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(images->queued_count(), 3u);
    EXPECT_EQ(pending[1].url, "https://img.test/C-1.png");
    pending[0].done(false, 0, "");
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[2].url, "https://img.test/C-2.png");
    EXPECT_EQ(images->active_count(), 2);

    tv::UpwardHooks::get().service_entry = [](const std::string&) { return eng::Variant::object(); };
    EXPECT_FALSE(images->get_texture("SANS-IMAGE"));
    EXPECT_EQ(images->queued_count(), 2u);
}

TEST_F(Images, WithoutADownloaderNothingIsFetched) {
    images->downloader = nullptr;
    EXPECT_FALSE(images->get_texture("C-9"));
    EXPECT_EQ(images->active_count(), 0);
    EXPECT_EQ(images->queued_count(), 0u);
}

}  // namespace
