#pragma once
// CodexImages: the pictures of the web service's codex entries. Downloads them (two at a time,
// outside the service client's queue), keeps them on disk under "codex_images" in the user data
// directory and in memory, and says when one has arrived.
// Only pictures that decode within MAX_SIDE are kept, on disk as in memory. A code whose download
// fails waits RETRY_AFTER, then twice as long after each further failure, and after MAX_FAILURES
// it is not asked again this run. Memory holds at most MAX_MEMORY_BYTES of decoded pixels: the
// pictures used least recently are released first (they stay on disk).
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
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
    static constexpr int MAX_FAILURES = 3;
    static constexpr double TIMEOUT = 20.0;
    // A codex picture is an illustration drawn at most a few hundred pixels wide (the codex
    // page's plate): larger downloads are refused, and so are pictures whose declared size
    // exceeds MAX_SIDE pixels on a side.
    static constexpr int64_t MAX_BYTES = 8 * 1024 * 1024;
    static constexpr int MAX_SIDE = 1024;
    // Decoded pixels kept in memory: eight pictures of the largest size, many more of the usual.
    static constexpr int64_t MAX_MEMORY_BYTES = int64_t(MAX_SIDE) * MAX_SIDE * 4 * 8;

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
    void clear_memory();
    // Decoded pixel bytes of the pictures kept in memory.
    int64_t memory_bytes() const { return _memory_bytes; }
    size_t memory_count() const { return _memory.size(); }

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
    struct Kept {
        std::shared_ptr<eng::ImageTexture> texture;
        int64_t bytes = 0;
        std::list<std::string>::iterator use;  // its place in _recent
    };
    void _start_downloads();
    bool _is_queued(const std::string& code) const;
    bool _may_download(const std::string& code) const;
    void _failed(const std::string& code, const std::string& why);
    std::shared_ptr<eng::ImageTexture> _keep(const std::string& code, eng::Image image);
    void _forget(const std::string& code);

    std::map<std::string, Kept> _memory;
    std::list<std::string> _recent;  // codes in memory, the most recently used first
    int64_t _memory_bytes = 0;
    std::map<std::string, double> _failed_at;
    std::map<std::string, int> _failures;  // failed downloads of a code this run
    std::deque<Waiting> _queue;
    std::set<std::string> _under_way;  // codes whose download runs
    int _active = 0;
};

}  // namespace tv
