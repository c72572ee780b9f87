// UpdateManager: versions, file names, digests, trusted addresses and the system launcher.
#include <arpa/inet.h>
#include <spawn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/sha256.h"
#include "engine/core/text.h"
#include "game/networking/update_manager.h"

// Handed to posix_spawn so that the started program inherits the game's environment.
extern char** environ;

namespace tv {

namespace {

// The numbers decide first. An empty pre_release marks a full release, which ranks above its own
// pre-releases.
struct Version {
    long numbers[3] = {0, 0, 0};
    std::string pre_release;
};

// Example: "v1.4-beta.2" loses its "v", puts "beta.2" in pre_release, and "1.4" becomes {1, 4, 0}.
// The dash is cut first so that dots after it are not taken for number separators. A part without
// leading digits counts as 0.
Version parse_version(std::string v) {
    if (!v.empty() && v[0] == 'v') v.erase(0, 1);
    Version out;
    size_t dash = v.find('-');
    if (dash != std::string::npos) {
        out.pre_release = v.substr(dash + 1);
        v.resize(dash);
    }
    size_t start = 0;
    for (int i = 0; i < 3 && start <= v.size(); ++i) {
        size_t dot = v.find('.', start);
        std::string part = v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        out.numbers[i] = std::strtol(part.c_str(), nullptr, 10);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return out;
}

bool name_char(char c) {
    // The cast matters: isalnum is undefined for the negative values a plain char can hold.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

// Drops other characters instead of replacing them: "my file.exe" becomes "myfile.exe".
std::string keep_name_chars(const std::string& text) {
    std::string out;
    for (char c : text)
        if (name_char(c)) out += c;
    return out;
}

// The host of an http(s) address, lower case, without brackets, user part or port.
std::string host_of(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    std::string rest = url.substr(scheme + 3);
    // The path, query and fragment go first, so an "@" or ":" inside them cannot be mistaken for
    // the user part or port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    std::string host;
    if (!rest.empty() && rest[0] == '[') {
        // In "[::1]:8080" the "]" is at index 4, so 3 characters from index 1 give "::1". The
        // colons inside an IPv6 address are why brackets need their own branch.
        host = rest.substr(1, rest.find(']') == std::string::npos ? std::string::npos : rest.find(']') - 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return host;
}

// Only text is lowered, so prefix must already be lower case.
bool starts_with_ci(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Starts the program at an absolute path with no arguments and no shell; the game keeps running.
bool spawn_program(const std::string& path) {
    // Relative paths are refused, so the result does not depend on the working directory.
    if (path.empty() || path[0] != '/') return false;
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself; 0 means the process was created, not that the
    // program did its work.
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        eng::log_warning("could not start " + path);
        return false;
    }
    return true;
}

}  // namespace

int UpdateManager::compare_versions(const std::string& a, const std::string& b) {
    Version x = parse_version(a), y = parse_version(b);
    for (int i = 0; i < 3; ++i)
        if (x.numbers[i] != y.numbers[i]) return x.numbers[i] > y.numbers[i] ? 1 : -1;
    // With equal numbers, 1.2.0 ranks above 1.2.0-beta, and 1.2.0-beta above 1.2.0-alpha.
    if (x.pre_release == y.pre_release) return 0;
    if (x.pre_release.empty()) return 1;
    if (y.pre_release.empty()) return -1;
    // Code points: UTF-8 bytes compared unsigned keep that order.
    return std::lexicographical_compare(y.pre_release.begin(), y.pre_release.end(), x.pre_release.begin(),
                                        x.pre_release.end(),
                                        [](char p, char q) { return (unsigned char)p < (unsigned char)q; })
               ? 1
               : -1;
}

std::string UpdateManager::file_sha256(const std::string& path) { return eng::sha256_file_hex(path); }

std::string UpdateManager::verify_file(const std::string& path, const std::string& expected) const {
    // A missing or cut digest is refused before the file is read.
    if (expected.size() != 64) return "Empreinte SHA-256 absente : fichier refusé.";
    std::string actual = file_sha256(path);
    // Only the expected digest is lowered. Nothing is deleted here although the text says so: the
    // callers remove the file when they get a refusal.
    if (actual.empty() || actual != eng::text::to_lower(expected)) return "Empreinte SHA-256 invalide : fichier supprimé.";
    return "";
}

std::string UpdateManager::platform() {
    // The override "none" stands for a platform without updates and gives "".
    if (!_platform_override.empty()) return _platform_override == "none" ? "" : _platform_override;
#if defined(_WIN32)
    return "windows";
#elif defined(__ANDROID__)
    // Tested before Linux because Android compilers define __linux__ too.
    return "android";
#elif defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) || \
    defined(__DragonFly__) || defined(BSD)
    return "linux";
#else
    return "";
#endif
}

std::string UpdateManager::download_name(const std::string& url, const std::string& latest) {
    // The query is cut before the last slash is sought, since a query may hold slashes itself.
    // Percent signs are dropped, not decoded: ".../My%20Game.exe?x=1" gives "My20Game.exe".
    std::string segment = url.substr(0, url.find('?'));
    segment = segment.substr(0, segment.find('#'));
    if (size_t cut = segment.find_last_of("/\\"); cut != std::string::npos) segment = segment.substr(cut + 1);
    std::string name = keep_name_chars(segment);
    // The leading dot test catches "." and "..", which would name a folder, as well as hidden
    // files.
    if (name.empty() || name[0] == '.') name = "tessaroven-" + keep_name_chars(latest.empty() ? "update" : latest);
    return name;
}

bool UpdateManager::trusted_check_url(const std::string& url) {
    if (starts_with_ci(url, "https://")) return !host_of(url).empty();
    if (!starts_with_ci(url, "http://")) return false;
    std::string host = host_of(url);
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

UpdateManager::SystemLauncher UpdateManager::system_launcher(eng::Node* owner) {
    SystemLauncher l;
    // The app is looked up at each call, not captured; without one the call returns false.
    l.open_file = [](const std::string& path) {
        eng::App* app = eng::App::current();
        return app && app->open_url(path);
    };
    l.show_in_file_manager = [](const std::string& path) {
        eng::App* app = eng::App::current();
        return app && app->show_in_file_manager(path);
    };
    l.run_program = spawn_program;
    // Captures a bare pointer, so owner must outlive the launcher. The restart flag is set before
    // quitting so that it is in place when the exit begins.
    l.restart = [owner] {
        if (eng::App* app = eng::App::current()) app->set_restart_after_exit(true);
        if (owner->tree()) owner->tree()->quit(0);
    };
    return l;
}

}  // namespace tv
