#pragma once
// CodexImages: the pictures of the web service's codex entries. Downloads them (two at a time,
// outside the service client's queue), keeps them on disk under "codex_images" in the user data
// directory and in memory, and says when one has arrived.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"

namespace tv {

class CodexImages : public eng::Node {
public:
    static inline const std::string DIR = "codex_images";
    static constexpr int MAX_PARALLEL = 2;
    static constexpr double RETRY_AFTER = 90.0;
    static constexpr double TIMEOUT = 20.0;
    // A codex picture is a small illustration: larger downloads are refused, and so are pictures
    // whose declared size exceeds MAX_SIDE pixels on a side.
    static constexpr int64_t MAX_BYTES = 8 * 1024 * 1024;
    static constexpr int MAX_SIDE = 4096;

    // Completion of one download: whether the transfer worked, the HTTP status and the body.
    using DownloadDone = std::function<void(bool ok, int status, std::string body)>;
    // Starts a GET of url with a time-out and a size cap; false when it cannot even start.
    // The web service client's HTTP layer provides it; unset, nothing is ever downloaded.
    using Downloader = std::function<bool(const std::string& url, double timeout, int64_t max_bytes, DownloadDone done)>;

    CodexImages();
    ~CodexImages() override;
    static CodexImages* get();

    std::shared_ptr<eng::ImageTexture> get_texture(const std::string& code);
    bool has_cached(const std::string& code) const;
    std::string cached_path(const std::string& code) const;
    std::string path_of(const std::string& code, const std::string& ext = "webp") const;
    std::string url_of(const std::string& code) const;
    static std::string ext_of(const std::string& address);
    // The cache file name of a code: characters not allowed in file names become '_'.
    static std::string file_stem(const std::string& code);
    bool store(const std::string& code, const std::string& ext, bool ok, int status, const std::string& body);
    void clear_memory() { _memory.clear(); }

    // PNG or JPEG (stb_image) and WebP (libwebp), within MAX_SIDE; false otherwise.
    static bool decode(const std::string& bytes, eng::Image& out);

    size_t queued_count() const { return _queue.size(); }
    int active_count() const { return _active; }

    Downloader downloader;
    std::function<double()> now;  // Unix seconds; the system clock unless a test sets it

    eng::Signal<std::string> image_ready;

    void enter_tree() override;

private:
    friend struct AccessKey;

    struct Waiting {
        std::string code, url;
    };
    void _start_downloads();
    bool _is_queued(const std::string& code) const;

    std::map<std::string, std::shared_ptr<eng::ImageTexture>> _memory;
    std::map<std::string, double> _failed_at;
    std::deque<Waiting> _queue;
    int _active = 0;
};

}  // namespace tv
