/*
 * Runs one HTTP transfer per node in one of two ways, chosen by whether a download file is set. A
 * transfer to memory is advanced by poll() on the caller's thread through a multi handle; a
 * download blocks in a worker thread, and poll() only waits for its done flag. Both share the same
 * curl callbacks, which store headers and body, enforce the size limit and stop refused redirects.
 * Both end in finish(), which frees the transfer and then emits the response. The worker must be
 * joined before its Transfer is freed, and cancel() and poll() keep that order.
 */
#include "engine/net/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace eng {

namespace {

// curl needs its global setup before the first handle is made; the constructor calls this, and
// call_once lets several nodes be built without repeating it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_http_url(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    return starts("http://") || starts("https://");
}

// "scheme://host:port" of an address, resolved against `base` when it is relative; "" when it
// cannot be read.
std::string origin_of(const char* base, const std::string& location) {
    CURLU* u = curl_url();
    if (!u) return "";
    std::string origin;
    // The base goes in first because curl resolves a relative address against what the handle
    // already holds.
    if ((!base || curl_url_set(u, CURLUPART_URL, base, 0) == CURLUE_OK) &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        // CURLU_DEFAULT_PORT fills in a port that is not written, so an https address without one
        // and the same address with :443 give equal origins.
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            origin = std::string(scheme) + "://" + host + ":" + port;
        // The pointers start as null and curl_free accepts null, so a lookup that stopped halfway
        // needs no special case.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return origin;
}

bool starts_with_nocase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// An HTTP error status still arrives here as CURLE_OK, because curl is not told to fail on it.
HttpResult result_of(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpResult::Success;
        case CURLE_OPERATION_TIMEDOUT: return HttpResult::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpResult::ConnectionFailed;
        case CURLE_FILESIZE_EXCEEDED: return HttpResult::TooLarge;
        default: return HttpResult::TransportError;
    }
}

}  // namespace

const char* http_method_name(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get: return "GET";
        case HttpMethod::Post: return "POST";
        case HttpMethod::Put: return "PUT";
        case HttpMethod::Patch: return "PATCH";
        case HttpMethod::Delete: return "DELETE";
    }
    return "GET";
}

// Everything one transfer needs until curl is done with it. The curl callbacks and the worker hold
// its raw address, so it lives on the heap and is not moved while the handle exists.
struct HttpRequest::Transfer {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;  // memory transfers only; downloads run on the worker
    curl_slist* header_list = nullptr;
    // curl does not copy the bytes given as CURLOPT_POSTFIELDS, so the body is kept here for as
    // long as the handle may send it.
    std::string request_body;
    std::vector<std::string> response_headers;
    std::string response_body;
    FILE* file = nullptr;
    bool same_origin_redirects = false;  // the request carries a body or credentials
    std::string origin;                 // where such a request may be redirected
    int status_seen = 0;               // status of the response whose headers arrive
    bool redirect_refused = false;
    // Set by the owner's thread in cancel() and read by on_progress, which runs on the worker for
    // a download.
    std::atomic<bool> cancelled{false};
    int64_t max_bytes = 0;
    bool too_large = false;
    std::atomic<bool> worker_done{false};
    CURLcode worker_code = CURLE_OK;
    // These two counters are shared with the node, whose getters read them while the worker
    // writes.
    std::shared_ptr<std::atomic<int64_t>> received;
    std::shared_ptr<std::atomic<int64_t>> announced;

    ~Transfer() {
        // The easy handle has to leave the multi handle before either is cleaned up, and the
        // header list is freed only once the easy handle no longer refers to it.
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(header_list);
        if (file) std::fclose(file);
    }

    // Returning less than n makes curl abort the transfer. With a limit of 100 and 90 bytes
    // received, a chunk of 10 is stored, while one of 11 is dropped whole and sets too_large.
    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->max_bytes > 0 && t->received->load() + int64_t(n) > t->max_bytes) {
            t->too_large = true;
            return 0;
        }
        if (t->file) {
            if (std::fwrite(data, 1, n, t->file) != n) return 0;  // disk full: abort the transfer
        } else {
            t->response_body.append(data, n);
        }
        t->received->fetch_add(int64_t(n));
        return n;
    }

    static size_t on_header(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // A new status line starts the headers of another response (a redirect or a 100 Continue).
        if (line.rfind("HTTP/", 0) == 0) {
            // Headers and counters restart with each response, so the caller sees the headers of
            // the last one alone.
            t->response_headers.clear();
            t->received->store(0);
            t->announced->store(-1);
            // The number after the first space is the status: "HTTP/1.1 302 Found" gives 302, and
            // a line without a space gives 0.
            size_t space = line.find(' ');
            t->status_seen = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
        } else if (!line.empty()) {
            // Stopping here, before the redirect is followed, sends nothing to the other origin.
            if (t->same_origin_redirects && t->status_seen >= 300 && t->status_seen < 400 &&
                starts_with_nocase(line, "location:")) {
                // 9 is the length of "location:"; the blanks after it are cut next.
                std::string target = line.substr(9);
                target.erase(0, target.find_first_not_of(" \t"));
                // A relative target is resolved against the address of the current hop, but the
                // result is compared with the origin of the first request, so a chain of redirects
                // cannot drift away step by step.
                char* current = nullptr;
                curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &current);
                if (origin_of(current, target) != t->origin) {
                    t->redirect_refused = true;
                    return 0;
                }
            }
            t->response_headers.push_back(std::move(line));
        }
        return n;
    }

    static int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        // curl passes a total of 0 while the size is unknown, so the counter then stays at -1. A
        // non-zero return value aborts the transfer, which is how cancel() reaches a worker.
        if (total > 0) t->announced->store(int64_t(total));
        return t->cancelled.load() ? 1 : 0;
    }

    HttpResponse response(CURLcode code) const {
        HttpResponse r;
        // An abort from a callback reaches us as a general write error, so the two flags set there
        // replace the result derived from curl's code.
        r.result = redirect_refused ? HttpResult::RedirectRefused : result_of(code);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = int(status);
        if (r.result == HttpResult::Success && r.status == 0) r.result = HttpResult::TransportError;
        if (too_large) r.result = HttpResult::TooLarge;
        r.headers = response_headers;
        r.body = response_body;
        r.error_code = int(code);
        return r;
    }
};

HttpRequest::HttpRequest() : HttpRequest("HttpRequest") {}
HttpRequest::HttpRequest(std::string name) : Node(std::move(name)) { global_init(); }

// Destroying a std::thread that is still joinable ends the program, so the worker is stopped and
// joined here.
HttpRequest::~HttpRequest() { cancel(); }

int HttpRequest::request(const std::string& url, const std::vector<std::string>& headers,
                         HttpMethod method, const std::string& body) {
    if (_busy) return ERR_BUSY;
    if (!is_http_url(url)) return ERR_BAD_URL;
    join_worker();

    // The transfer stays local until it is ready to run: an early return below frees it and leaves
    // the node idle.
    auto t = std::make_unique<Transfer>();
    t->received = _received;
    t->announced = _announced;
    const int64_t limit = max_bytes();
    t->max_bytes = limit;
    _received->store(0);
    _announced->store(-1);
    t->easy = curl_easy_init();
    if (!t->easy) return int(CURLE_FAILED_INIT);
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, _follow_redirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
    // curl must not use signals for its timeouts, since transfers also run on worker threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Without this curl skips the progress callback, and with it the announced size and the cancel
    // check.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    if (_timeout > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(_timeout * 1000.0));
    if (_stall_timeout > 0) {
        // The low-speed time counts whole seconds, so it is rounded up: 2.5 becomes 3 and 0.4
        // becomes 1, while the connect timeout keeps its milliseconds, 2500 and 400.
        const long seconds = std::max(1L, long(std::ceil(_stall_timeout)));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(_stall_timeout * 1000.0));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
    }
    // A body announced larger than the limit is refused before it is read.
    if (limit > 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limit));

    // An empty Expect header keeps curl from waiting for "100 Continue" on bodies.
    t->header_list = curl_slist_append(t->header_list, "Expect:");
    for (const auto& h : headers) t->header_list = curl_slist_append(t->header_list, h.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->header_list);

    t->request_body = body;
    bool credentials = false;
    for (const auto& h : headers) credentials = credentials || starts_with_nocase(h, "authorization:");
    t->same_origin_redirects = !body.empty() || credentials;
    t->origin = origin_of(nullptr, url);
    if (method == HttpMethod::Get && body.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, http_method_name(method));
        if (method != HttpMethod::Get || !body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request_body.c_str());
            // With an explicit size a body may contain zero bytes, and an empty one is sent with
            // length 0.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->request_body.size()));
        }
    }

    if (!_download_file.empty()) {
        // "wb" empties an existing file as soon as the transfer is set up, before any reply has
        // come.
        t->file = std::fopen(_download_file.c_str(), "wb");
        if (!t->file) return ERR_FILE;
        Transfer* raw = t.get();
        _transfer = std::move(t);
        _busy = true;
        _worker = std::thread([raw] {
            raw->worker_code = curl_easy_perform(raw->easy);
            std::fflush(raw->file);
            // Stored last: once poll() sees it, the result code and the headers written by this
            // thread are complete.
            raw->worker_done.store(true);
        });
        return 0;
    }

    t->multi = curl_multi_init();
    if (!t->multi) return int(CURLE_FAILED_INIT);
    CURLMcode mc = curl_multi_add_handle(t->multi, e);
    if (mc != CURLM_OK) return int(mc);
    _transfer = std::move(t);
    _busy = true;
    int running = 0;
    // This first step starts the connection. Its outcome is read in poll(), so `completed` is not
    // emitted from inside request(), even if the transfer fails at once.
    curl_multi_perform(_transfer->multi, &running);
    return 0;
}

void HttpRequest::poll() {
    if (!_busy || !_transfer) return;
    Transfer* t = _transfer.get();
    // No multi handle means a download, which the worker drives.
    if (!t->multi) {
        if (!t->worker_done.load()) return;
        join_worker();
        finish(t->response(t->worker_code));
        return;
    }
    int running = 0;
    curl_multi_perform(t->multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(t->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        finish(t->response(msg->data.result));
        // finish() has freed the multi handle that owned msg, so the loop must not go on.
        return;
    }
}

// The response is taken by value because the transfer it was built from is freed first.
void HttpRequest::finish(HttpResponse response) {
    // The transfer is released before the emission so that a listener may start the next one.
    _transfer.reset();
    _busy = false;
    completed.emit(response);
}

void HttpRequest::cancel() {
    // The order matters: the flag makes the worker's curl call return, the join waits for that,
    // and only then may the transfer be freed. The call blocks until the worker has noticed the
    // flag.
    if (_transfer) _transfer->cancelled.store(true);
    join_worker();
    _transfer.reset();
    _busy = false;
}

void HttpRequest::join_worker() {
    if (_worker.joinable()) _worker.join();
}

}  // namespace eng
