#pragma once
// HttpRequest: one HTTP transfer at a time per node, on libcurl's multi interface, driven by
// poll() once a frame (process() does it when the node is in a tree). Several nodes run their
// transfers at once. A transfer with a download file is written straight to that file by a
// worker thread, with the bytes received and the size the server announced readable meanwhile.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace eng {

enum class HttpMethod { Get, Post, Put, Patch, Delete };
const char* http_method_name(HttpMethod method);

// How a started transfer ended. Success means an HTTP status came back (any status, 404 and 500
// included). A transfer that cannot start is refused by request() itself, with no completion.
// TooLarge: the body grew past the limit of set_max_bytes and the transfer was stopped there.
// RedirectRefused: the server sent a request that carries a body or credentials on to another
// origin, which is never followed.
enum class HttpResult { Success, ConnectionFailed, Timeout, TransportError, TooLarge, RedirectRefused };

struct HttpResponse {
    HttpResult result = HttpResult::TransportError;
    int status = 0;                    // 0 when no status came
    std::vector<std::string> headers;  // "Name: value" lines of the final response
    std::string body;                  // empty for a download to a file
    int error_code = 0;                // the client library's error number when not Success
};

class HttpRequest : public Node {
public:
    HttpRequest();
    explicit HttpRequest(std::string name);
    ~HttpRequest() override;

    // Seconds before the whole transfer gives up; 0 waits for ever.
    void set_timeout(double seconds) { _timeout = seconds; }
    double timeout() const { return _timeout; }
    // Seconds a transfer may go without receiving a byte (connecting included) before it ends as
    // Timeout; 0 waits for ever. For long downloads, where a whole-transfer limit cannot be set.
    void set_stall_timeout(double seconds) { _stall_timeout = seconds; }
    double stall_timeout() const { return _stall_timeout; }
    // When set (non-empty), the next transfers write their body to this file instead of memory.
    void set_download_file(std::string path) { _download_file = std::move(path); }
    const std::string& download_file() const { return _download_file; }
    // Whether the next transfers follow redirects (to http or https only); on by default. Off, a
    // redirect ends the transfer with its own 3xx status.
    void set_follow_redirects(bool follow) { _follow_redirects = follow; }
    // The most body bytes the next transfers accept (0: no limit); one byte more ends the
    // transfer as TooLarge. Until set, a body kept in memory accepts DEFAULT_MAX_BYTES, so no
    // reply can fill the memory unless its caller says so; a download to a file has no limit.
    static constexpr int64_t DEFAULT_MAX_BYTES = int64_t(1) << 20;
    void set_max_bytes(int64_t bytes) { _max_bytes = bytes; }
    int64_t max_bytes() const {
        return _max_bytes >= 0 ? _max_bytes : _download_file.empty() ? DEFAULT_MAX_BYTES : 0;
    }

    // Starts a transfer. A redirect to another origin (scheme, host, port) of a request with a body
    // or an Authorization header is never followed. Returns 0 when started, else a non-zero error
    // number (the node is busy, the address is not http(s), or the client library refused): no
    // completion follows then.
    int request(const std::string& url, const std::vector<std::string>& headers = {},
                HttpMethod method = HttpMethod::Get, const std::string& body = "");
    // Stops the running transfer; no completion is emitted for it. A download's file keeps
    // what had arrived (the caller deletes it).
    void cancel();
    bool is_busy() const { return _busy; }

    // Bytes received so far and the size the server announced (-1 while unknown).
    int64_t downloaded_bytes() const { return _received->load(); }
    int64_t body_size() const { return _announced->load(); }

    // Advances the transfer and emits `completed` when it has ended. Safe to call at any time.
    void poll();
    void process(double dt) override { poll(); }

    // Emitted once per transfer that was started and not cancelled.
    Signal<const HttpResponse&> completed;

    // Error numbers of request() that do not come from the client library.
    static constexpr int ERR_BUSY = -1;
    static constexpr int ERR_BAD_URL = -2;
    static constexpr int ERR_FILE = -3;

private:
    struct Transfer;
    void finish(HttpResponse response);
    void join_worker();

    double _timeout = 0;
    double _stall_timeout = 0;
    int64_t _max_bytes = -1;  // unset
    bool _follow_redirects = true;
    std::string _download_file;
    bool _busy = false;
    std::unique_ptr<Transfer> _transfer;
    std::thread _worker;
    std::shared_ptr<std::atomic<int64_t>> _received = std::make_shared<std::atomic<int64_t>>(0);
    std::shared_ptr<std::atomic<int64_t>> _announced = std::make_shared<std::atomic<int64_t>>(-1);
};

}  // namespace eng
