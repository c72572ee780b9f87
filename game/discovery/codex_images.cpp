/*
 * Serves codex pictures by code through get_texture, which looks in memory, then on disk, and
 * failing both queues a download and returns null. When a transfer ends, store checks it, writes
 * the file, puts the texture in memory and emits image_ready, so the caller gets the picture by
 * asking again. _memory, _recent and _memory_bytes describe the same set of pictures and must
 * change together, which _keep, _forget and clear_memory ensure. Nothing here takes a lock, so
 * downloads must complete on the thread that calls the other methods.
 */
#include "game/discovery/codex_images.h"

#include <webp/decode.h>

#include <chrono>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "game/discovery/codex_content.h"

// Declarations only: the decoder itself is compiled once, in the renderer's image module.
#include <stb/stb_image.h>

namespace tv {

namespace {

CodexImages* g_instance = nullptr;
const char* const EXTENSIONS[] = {"webp", "png", "jpg", "jpeg"};

// Bytes 4 to 7 of a RIFF header hold a length that varies, so they are skipped. The size test
// comes first because compare throws when its start lies past the end.
bool is_webp(const std::string& b) {
    return b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0;
}

double system_now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

CodexImages::CodexImages() : eng::Node("CodexImages"), now(&system_now) { g_instance = this; }

CodexImages::~CodexImages() {
    // A newer instance may have replaced this one in g_instance; it must stay reachable.
    if (g_instance == this) g_instance = nullptr;
}

CodexImages* CodexImages::get() { return g_instance; }

void CodexImages::enter_tree() { eng::fs::make_dirs(eng::fs::user_path(DIR)); }

std::string CodexImages::file_stem(const std::string& code) {
    std::string out = code;
    for (char& c : out) {
        // A plain char may be signed: without the cast, UTF-8 bytes from 0x80 up would be
        // negative, pass the test below 0x20 and turn into '_'.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || std::string_view(":/\\?*\"|%<>").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

std::string CodexImages::path_of(const std::string& code, const std::string& ext) const {
    return eng::fs::user_path(DIR + "/" + file_stem(code) + "." + ext);
}

// The first extension found wins, in the order of EXTENSIONS. The extension serves only to find
// the file: decode goes by the bytes.
std::string CodexImages::cached_path(const std::string& code) const {
    for (const char* ext : EXTENSIONS) {
        std::string p = path_of(code, ext);
        if (eng::fs::exists(p)) return p;
    }
    return "";
}

bool CodexImages::has_cached(const std::string& code) const { return !cached_path(code).empty(); }

std::string CodexImages::url_of(const std::string& code) const {
    eng::Variant e = CodexContent::service_entry(code);
    std::string image = eng::get_string(e, "image");
    return image.empty() ? eng::get_string(e, "image_url") : image;
}

// "/a.b/pic.PNG?v=2.1" is cut to "/a.b/pic.PNG", then to "pic.PNG", and gives "png". Dots in the
// query or in a directory thus do not count. The result is always one of EXTENSIONS, otherwise
// cached_path would not find the stored file.
std::string CodexImages::ext_of(const std::string& address) {
    std::string path = address.substr(0, address.find_first_of("?#"));
    std::string segment = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    size_t dot = segment.find_last_of('.');
    if (dot == std::string::npos) return "webp";
    std::string ext = segment.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const char* known : EXTENSIONS)
        if (ext == known) return ext;
    return "webp";
}

// The size declared in the header is checked before any pixel is decoded, so a small file cannot
// claim a huge buffer: at 1024 by 1024 the pixels take 4 MiB.
bool CodexImages::decode(const std::string& bytes, eng::Image& out) {
    out = eng::Image();
    if (bytes.empty() || int64_t(bytes.size()) > MAX_BYTES) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int w = 0, h = 0, n = 0;
    if (is_webp(bytes)) {
        if (!WebPGetInfo(data, bytes.size(), &w, &h) || w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return false;
        uint8_t* px = WebPDecodeRGBA(data, bytes.size(), &w, &h);
        if (!px) return false;
        out = eng::Image(w, h);
        std::copy(px, px + size_t(w) * size_t(h) * 4, out.data().begin());
        // The buffer belongs to libwebp's allocator and is released here, once its pixels are
        // copied.
        WebPFree(px);
        return true;
    }
    if (!stbi_info_from_memory(data, int(bytes.size()), &w, &h, &n) || w > MAX_SIDE || h > MAX_SIDE) return false;
    return out.load_from_memory(data, bytes.size());
}

std::shared_ptr<eng::ImageTexture> CodexImages::get_texture(const std::string& code) {
    if (auto it = _memory.find(code); it != _memory.end()) {
        // splice moves the list node without invalidating iterators, so the stored use stays
        // correct.
        _recent.splice(_recent.begin(), _recent, it->second.use);
        return it->second.texture;
    }
    std::string path = cached_path(code);
    if (!path.empty()) {
        std::string bytes;
        eng::Image image;
        if (eng::fs::read_text(path, bytes) && decode(bytes, image)) return _keep(code, std::move(image));
        eng::log_warning("Image du Codex illisible, supprimée : " + path);
        // With the bad file gone, the code below can fetch the picture afresh; left in place, it
        // would be read and rejected at each call.
        eng::fs::remove_file(path);
    }
    std::string url = url_of(code);
    if (url.rfind("http", 0) == 0 && !_is_queued(code) && _may_download(code)) {
        _queue.push_back({code, url});
        _start_downloads();
    }
    return nullptr;
}

// Textures still held by callers live on through their shared_ptr. Files, queue and failure counts
// are untouched.
void CodexImages::clear_memory() {
    _memory.clear();
    _recent.clear();
    _memory_bytes = 0;
}

std::shared_ptr<eng::ImageTexture> CodexImages::_keep(const std::string& code, eng::Image image) {
    // Drops an earlier picture of the same code first, or its bytes would be counted twice and its
    // code would stay twice in _recent.
    _forget(code);
    auto texture = std::make_shared<eng::ImageTexture>(std::move(image));
    const int64_t bytes = int64_t(texture->width()) * int64_t(texture->height()) * 4;
    _recent.push_front(code);
    _memory[code] = {texture, bytes, _recent.begin()};
    // The limit is 32 MiB. The loop below stops at one entry, so the picture just added is never
    // released by its own arrival.
    _memory_bytes += bytes;
    while (_memory_bytes > MAX_MEMORY_BYTES && _recent.size() > 1) _forget(_recent.back());
    return texture;
}

void CodexImages::_forget(const std::string& code) {
    auto it = _memory.find(code);
    if (it == _memory.end()) return;
    _memory_bytes -= it->second.bytes;
    // code may refer to the very list node erased here, since _keep passes _recent.back(). It must
    // not be read after this line, hence the erase by iterator below.
    _recent.erase(it->second.use);
    _memory.erase(it);
}

bool CodexImages::_may_download(const std::string& code) const {
    auto failures = _failures.find(code);
    if (failures == _failures.end()) return true;
    if (failures->second >= MAX_FAILURES) return false;
    auto at = _failed_at.find(code);
    // One failure gives 90 s, two give 180 s. The count is at least 1 here because _failed creates
    // the entry by incrementing it, so the shift is never negative.
    const double wait = RETRY_AFTER * double(1 << (failures->second - 1));
    return at == _failed_at.end() || now() - at->second > wait;
}

void CodexImages::_failed(const std::string& code, const std::string& why) {
    _failed_at[code] = now();
    const int count = ++_failures[code];
    if (count == MAX_FAILURES)
        eng::log_warning(eng::format("Image du Codex abandonnée pour cette session après %d échecs : %s (%s)",
                                     count, code, why));
}

// Waiting in the queue or under way: a code is never downloaded twice at once.
bool CodexImages::_is_queued(const std::string& code) const {
    if (_under_way.count(code)) return true;
    for (const Waiting& w : _queue)
        if (w.code == code) return true;
    return false;
}

void CodexImages::_start_downloads() {
    while (_active < MAX_PARALLEL && !_queue.empty()) {
        Waiting item = _queue.front();
        _queue.pop_front();
        // The slot and the code are claimed before the downloader is called, so that a completion
        // arriving during that call finds them to release.
        ++_active;
        _under_way.insert(item.code);
        eng::Ref<CodexImages> self(this);
        DownloadDone done = [self, item](bool ok, int status, std::string body) {
            CodexImages* me = self.get();
            if (!me) return;
            // The slot is freed before store, whose image_ready signal may lead a listener to
            // get_texture and from there back into _start_downloads.
            --me->_active;
            me->_under_way.erase(item.code);
            me->store(item.code, ext_of(item.url), ok, status, body);
            me->_start_downloads();
        };
        // A downloader that returns false must not call done as well, or _active would be
        // decremented twice.
        if (!downloader || !downloader(item.url, TIMEOUT, MAX_BYTES, std::move(done))) {
            --_active;
            _under_way.erase(item.code);
            _failed(item.code, "téléchargement impossible");
        }
    }
}

bool CodexImages::store(const std::string& code, const std::string& ext, bool ok, int status, const std::string& body) {
    if (!ok || status != 200 || body.empty() || int64_t(body.size()) > MAX_BYTES) {
        _failed(code, eng::format("transfert, statut %d", status));
        return false;
    }
    // Kept only as a picture: what does not decode would be fetched again at every look.
    eng::Image image;
    if (!decode(body, image)) {
        _failed(code, "pas une image lisible");
        return false;
    }
    eng::fs::make_dirs(eng::fs::user_path(DIR));
    if (!eng::fs::write_text(path_of(code, ext), body)) return false;
    // A later failure of this code starts again from the shortest wait.
    _failures.erase(code);
    _keep(code, std::move(image));
    // Emitted last, so that a listener calling get_texture finds the picture in memory.
    image_ready.emit(code);
    return true;
}

}  // namespace tv
