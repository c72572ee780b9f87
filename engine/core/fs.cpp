/*
 * Resolves user and packaged paths and does whole-file and folder work on Linux, with POSIX calls
 * where flushing, modes or retries matter and std::filesystem with error codes elsewhere.
 * user_path and res_path build on user_dir and res_dir, which read the environment anew at each
 * call; res_path tries the overlay folder first, whose name is shared state under a mutex. Durable
 * writing runs from write_atomic through rename_durably to a flush of the folder.
 * prepare_for_writes has to come before any write_atomic in its folder, since it deletes files by
 * the name pattern of the temporaries.
 */
#include "engine/core/fs.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace eng::fs {

namespace stdfs = std::filesystem;

namespace {

std::mutex overlay_mutex;
std::string overlay_dir;

// An unset variable and an empty one look the same to callers, so both lead to the next fallback.
std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string strip_prefix(std::string_view rel, std::string_view prefix) {
    if (rel.substr(0, prefix.size()) == prefix) rel.remove_prefix(prefix.size());
    return std::string(rel);
}

// Adds a slash only where neither side has one: "a" and "b" give "a/b", "a/" and "b" the same. An
// empty dir leaves rel as it is.
std::string join(const std::string& dir, const std::string& rel) {
    if (rel.empty()) return dir;
    if (dir.empty() || dir.back() == '/' || rel.front() == '/') return dir + rel;
    return dir + "/" + rel;
}

// A bare file name has an empty parent, which open() would reject; "." names the current folder
// instead.
std::string parent_of(const std::string& path) {
    stdfs::path parent = stdfs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// write() may take only part of the data, so the loop drops what was written and goes on with the
// rest. A call interrupted by a signal before writing anything is repeated.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

// The rename itself is only durable once the folder's entry is on disk.
void sync_dir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The function-local static is built at first use, so it is ready whenever set_app_name is called.
// No lock guards it, so the name has to be set before other threads ask for user_dir().
std::string& app_name() {
    static std::string name;
    return name;
}

std::string program_name() {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    return ec || exe.empty() ? "app" : exe;
}

}  // namespace

void set_app_name(std::string name) { app_name() = std::move(name); }

std::string user_dir() {
    std::string dir = env_or_empty("TV_USER_DIR");
    if (dir.empty()) {
        const std::string name = app_name().empty() ? program_name() : app_name();
        std::string xdg = env_or_empty("XDG_DATA_HOME");
        if (!xdg.empty()) {
            dir = join(xdg, name);
        } else {
            std::string home = env_or_empty("HOME");
            // With HOME=/home/u and the name "demo" this gives /home/u/.local/share/demo; without
            // HOME the path starts at the current folder.
            dir = join(join(home.empty() ? std::string(".") : home, ".local/share"), name);
        }
    }
    make_dirs(dir);
    return dir;
}

std::string res_dir() {
    std::string dir = env_or_empty("TV_RES_DIR");
    if (!dir.empty()) return dir;
    std::error_code ec;
    stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the folder is taken relative to the current one.
    if (ec) return "res";
    return (exe.parent_path() / "res").string();
}

std::string user_path(std::string_view rel) { return join(user_dir(), strip_prefix(rel, "user://")); }

std::string res_path(std::string_view rel) {
    std::string r = strip_prefix(rel, "res://");
    std::string overlay;
    {
        // The name is copied under the lock so that the file check below runs without holding it.
        std::lock_guard lock(overlay_mutex);
        overlay = overlay_dir;
    }
    if (!overlay.empty()) {
        std::string patched = join(overlay, r);
        if (exists(patched)) return patched;
    }
    return join(res_dir(), r);
}

void set_overlay_dir(const std::string& dir) {
    std::lock_guard lock(overlay_mutex);
    overlay_dir = dir;
}

bool read_text(const std::string& path, std::string& out, int64_t max_bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (max_bytes >= 0 && st.st_size > max_bytes) {
        ::close(fd);
        errno = EFBIG;
        return false;
    }
    std::string data;
    char buf[65536];
    bool ok = true;
    // Reads until end of file rather than trusting st_size, which is 0 for many files under /proc.
    // `out` is assigned only on success, so a failed read leaves the caller's string as it was.
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        data.append(buf, size_t(n));
        // A file that grows while it is read (or a device) stops at the limit too.
        if (max_bytes >= 0 && int64_t(data.size()) > max_bytes) {
            errno = EFBIG;
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (ok) out = std::move(data);
    return ok;
}

bool write_text(const std::string& path, std::string_view data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write_all(fd, data);
    // close() comes first in the expression so that it runs even after a failed write; its own
    // error also makes the result false.
    ok = (::close(fd) == 0) && ok;
    return ok;
}

namespace {

constexpr std::string_view TEMP_MARK = ".tmp-";
constexpr size_t TEMP_RANDOM_CHARS = 6;  // the XXXXXX of mkostemp

// The mark must be followed by exactly six characters and preceded by at least one:
// "a.txt.tmp-x1Y2z3" matches, "a.txt.tmp-old" does not.
bool is_our_temporary(std::string_view name) {
    size_t at = name.rfind(TEMP_MARK);
    return at != std::string_view::npos && at > 0 && name.size() - at - TEMP_MARK.size() == TEMP_RANDOM_CHARS;
}

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool write_atomic(const std::string& path, std::string_view data, Access access, std::string* error) {
    // Being in the target's folder keeps both names on one file system, which rename() needs.
    // mkostemp requires the trailing X characters and overwrites them in place, so tmp then holds
    // the real name.
    std::string tmp = path + std::string(TEMP_MARK) + std::string(TEMP_RANDOM_CHARS, 'X');
    std::string why;
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = errno_text("cannot create a temporary file");
    } else {
        // mkostemp creates 0600; keep the mode of the file being replaced unless asked otherwise.
        struct stat st {};
        mode_t mode = access == Access::OwnerOnly ? 0600
                      : ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
        // The mode is set before any data is written, so an owner-only file is at no moment
        // readable by others. fchmod also ignores the umask.
        if (::fchmod(fd, mode) != 0) why = errno_text("chmod");
        if (why.empty() && !write_all(fd, data)) why = errno_text("write");
        // The data must reach the disk before the rename; otherwise a crash could leave the new
        // name on incomplete content.
        if (why.empty() && ::fsync(fd) != 0) why = errno_text("fsync");
        // Closes on every path, but keeps the first reason when an earlier step already failed.
        if (::close(fd) != 0 && why.empty()) why = errno_text("close");
        if (why.empty() && !rename_durably(tmp, path)) why = errno_text("rename");
        if (!why.empty()) ::unlink(tmp.c_str());
    }
    if (why.empty()) return true;
    if (error) *error = why;
    else log_warning("write_atomic: failed to write " + path + " (" + why + ")");
    return false;
}

bool rename_durably(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    sync_dir(parent_of(to));
    return true;
}

void prepare_for_writes(const std::string& dir) {
    std::signal(SIGXFSZ, SIG_IGN);
    // Looks at this folder alone, not at its subfolders.
    for (const std::string& name : list_dir(dir))
        if (is_our_temporary(name)) remove_file(join(dir, name));
}

bool copy_file(const std::string& from, const std::string& to) {
    std::error_code ec;
    stdfs::copy_file(from, to, stdfs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool rename_file(const std::string& from, const std::string& to) {
    std::error_code ec;
    stdfs::rename(from, to, ec);
    if (!ec) return true;
    // Only a move between file systems falls back to copying. The source is removed after the copy
    // succeeded, so a failed copy leaves it in place.
    if (ec != std::errc::cross_device_link) return false;
    return copy_file(from, to) && remove_file(from);
}

bool remove_file(const std::string& path) {
    std::error_code ec;
    return stdfs::remove(path, ec) && !ec;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return stdfs::exists(path, ec);
}

bool is_dir(const std::string& path) {
    std::error_code ec;
    return stdfs::is_directory(path, ec);
}

std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // The system returns entries in no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool make_dirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    stdfs::create_directories(dir, ec);
    // create_directories also returns false when the folder already existed, so the answer comes
    // from checking the folder itself.
    return is_dir(dir);
}

int64_t file_size(const std::string& path) {
    std::error_code ec;
    if (!stdfs::is_regular_file(path, ec)) return -1;
    auto size = stdfs::file_size(path, ec);
    return ec ? -1 : int64_t(size);
}

}  // namespace eng::fs
