/*
 * Turns text typed by the player and loosely typed records into the values and labels a menu
 * shows. Typed ports pass through trim and whole_number before join_port or host_port applies its
 * own range rule. Service addresses are split by origin_of and host_of, and service_url_refusal
 * judges the scheme and host they give. Label builders read most fields through text_of, so a
 * missing one still leaves readable text. Nothing is remembered between calls, and only
 * SharedServerFile reads or writes a file.
 */
#include "game/ui/menu_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/config_file.h"
#include "engine/core/format.h"
#include "engine/ui/utf8.h"

namespace tv {

namespace {

constexpr double MEBIBYTE = 1048576.0;

// The whole text as a number, or nothing (blanks around it allowed).
std::optional<long long> whole_number(const std::string& text) {
    const std::string t = MenuRules::trim(text);
    // The cap of 12 characters keeps std::stoll below from throwing on overflow: even
    // "999999999999" fits in a long long.
    if (t.empty() || t.size() > 12) return std::nullopt;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A lone "+" or "-" has no digits and would make std::stoll throw.
    if (i == t.size()) return std::nullopt;
    for (size_t k = i; k < t.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(t[k]))) return std::nullopt;
    return std::stoll(t);
}

// Scheme and host part of an address ("https://a.b:8000"), "" when it has no scheme.
std::string origin_of(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    const size_t path = url.find_first_of("/?#", scheme + 3);
    return url.substr(0, path);
}

std::string host_of(const std::string& url) {
    const std::string origin = origin_of(url);
    if (origin.empty()) return "";
    std::string authority = origin.substr(origin.find("://") + 3);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    // Bracketed IPv6 hosts contain colons, so they are handled before the cut at the port's ':'.
    // "[::1]:8000" gives "::1", the bare form is_this_machine compares with.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        return close == std::string::npos ? authority : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

float MenuRules::phone_scale(int width, int height, float saved) {
    // A shorter side of exactly 700 already keeps the saved scale. Below that the factor can be
    // under or over 1: 360 pixels give about 0.67, 699 give about 1.29.
    if (width <= 0 || std::min(width, height) >= 700) return saved;
    return float(std::min(width, height)) / 540.0f;
}

bool MenuRules::landscape(eng::Vec2 size) { return size.x > 1.1f * size.y; }

bool MenuRules::phone_sheet(float menu_width) { return menu_width < 900.0f; }

eng::Rect2 MenuRules::centred_sheet(eng::Vec2 menu) {
    // The 60 units leave a margin of 30 above and below. A 1000 x 600 menu gives h = 540 and a
    // sheet at (200, 30); from a height of 780 the cap of 720 takes over.
    const float h = std::min(menu.y - 60.0f, 720.0f);
    return {{menu.x / 2 - 300.0f, menu.y / 2 - h / 2}, {600.0f, h}};
}

std::string MenuRules::progress_text(int64_t done, int64_t total) {
    const std::string shown_total = total > 0 ? eng::format("%.1f", double(total) / MEBIBYTE) : "?";
    return eng::format("%.1f / %s Mo", double(done) / MEBIBYTE, shown_total);
}

double MenuRules::progress_percent(int64_t done, int64_t total) {
    // Testing the total first avoids a division by zero, and the clamp holds the bar at 100 if
    // more bytes arrive than were announced.
    return total > 0 ? std::clamp(100.0 * double(done) / double(total), 0.0, 100.0) : 0.0;
}

std::string MenuRules::cut_chars(const std::string& text, size_t max_chars) {
    return text.substr(0, eng::utf8::byte_offset(text, max_chars));
}

std::string MenuRules::trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t a = text.find_first_not_of(blanks);
    // Text made only of blanks ends here; substr would throw if given npos as its start.
    if (a == std::string::npos) return "";
    return text.substr(a, text.find_last_not_of(blanks) - a + 1);
}

std::string MenuRules::initials(const std::string& name) {
    if (name.empty()) return "?";
    return eng::utf8::to_upper(cut_chars(name, 2));
}

std::string MenuRules::display_name(const eng::Variant& user) {
    for (const char* key : {"username", "name"}) {
        const std::string v = eng::get_string(user, key);
        if (!v.empty()) return v;
    }
    return "joueur";
}

bool MenuRules::is_this_machine(const std::string& host) {
    std::string h = host;
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The prefix alone is not enough: "127.a.b" is a host name that could resolve anywhere, so
    // only digits and dots are accepted after it.
    const bool loopback_v4 = h.rfind("127.", 0) == 0 &&
                             h.find_first_not_of("0123456789.") == std::string::npos;
    return h == "localhost" || h == "::1" || loopback_v4;
}

std::string MenuRules::service_url_refusal(const std::string& url) {
    const bool https = url.rfind("https://", 0) == 0;
    const bool http = url.rfind("http://", 0) == 0;
    // The scheme test is case-sensitive and comes first, so host_of below always has a "://" to
    // work from.
    if (!https && !http) return "L'URL doit commencer par http:// ou https://";
    const std::string host = host_of(url);
    if (host.empty() || url.find_first_of(" \t\r\n") != std::string::npos) return "Adresse du service invalide.";
    if (http && !is_this_machine(host))
        return "Adresse refusée : en http://, le mot de passe circulerait en clair. Utilisez https://";
    return "";
}

std::string MenuRules::signup_url(const std::string& base_url) {
    const std::string origin = origin_of(base_url);
    return (origin.empty() ? std::string("http://127.0.0.1:8000") : origin) + "/inscription";
}

std::optional<int> MenuRules::join_port(const std::string& text) {
    const std::optional<long long> n = whole_number(text);
    // The range is tested on the long long, before the narrowing to int. An out-of-range port is
    // refused here, whereas host_port adjusts it.
    if (!n || *n < 1 || *n > 65535) return std::nullopt;
    return int(*n);
}

int MenuRules::host_port(const std::string& text) {
    const std::optional<long long> n = whole_number(text);
    // Text that is no number counts as 0 and so becomes 1024. "80" also gives 1024, and "70000"
    // gives 65535.
    return int(std::clamp<long long>(n.value_or(0), 1024, 65535));
}

bool MenuRules::valid_address(const std::string& address) {
    if (address.empty() || address.size() > 253) return false;
    // Colons and brackets let IPv6 forms such as "[::1]:8000" through, while a space or a slash
    // fails the whole text. The unsigned char parameter matters because isalnum is undefined for
    // negative values.
    return std::all_of(address.begin(), address.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

std::string MenuRules::login_failure_text(const std::string& kind, const std::string& message, int retry_after) {
    if (kind == "invalid") return "Identifiants invalides.";
    if (kind == "rate_limit") return eng::format("Trop de tentatives : réessayez dans %d s.", retry_after);
    if (kind == "unreachable") return "Serveur injoignable : connexion impossible pour l'instant.";
    return "Connexion refusée : " + message;
}

std::string MenuRules::text_of(const eng::Variant& record, const std::string& key, const std::string& fallback) {
    const eng::Variant& d = eng::as_dict(record);
    auto it = d.find(key);
    if (it == d.end() || it->is_null()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    // Integers are tested before numbers in general, because "%g" keeps six significant digits and
    // would show 1234567 as 1.23457e+06.
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    if (it->is_number()) return eng::format("%g", it->get<double>());
    if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
    return fallback;
}

std::string MenuRules::session_label(const eng::Variant& s) {
    return eng::format("%s · %s · %s · %d/%d · v%s  — Rejoindre", text_of(s, "name"), text_of(s, "host"),
                       text_of(s, "planet"), int(eng::get_int(s, "players_count")), int(eng::get_int(s, "max_players")),
                       text_of(s, "game_version"));
}

std::string MenuRules::server_status(const eng::Variant& s) {
    return eng::format("En ligne : %s · %d/%d joueurs · v%s", text_of(s, "name"), int(eng::get_int(s, "players_count")),
                       int(eng::get_int(s, "max_players")), text_of(s, "version"));
}

std::string MenuRules::character_label(const eng::Variant& c) {
    std::string text = eng::get_string(c, "name");
    const std::string planet = eng::get_string(eng::get_dict(c, "planet"), "name");
    if (!planet.empty()) text += "  —  " + planet;
    if (eng::get_bool(c, "local")) text += "  (hors ligne)";
    return text;
}

SharedServerFile SharedServerFile::load(const std::string& path) {
    SharedServerFile f;
    eng::ConfigFile cfg;
    // An unreadable file gives the defaults: an empty address and the default port. Below, each
    // value is checked on its own, so a bad address does not discard a good port.
    if (!cfg.load(path)) return f;
    const eng::Variant address = cfg.get_value("server", "address", "");
    if (address.is_string() && MenuRules::valid_address(address.get<std::string>())) f.address = address.get<std::string>();
    const eng::Variant port = cfg.get_value("server", "port", SessionService::DEFAULT_PORT);
    // The range is checked on the 64-bit value, since a narrowing to int first could turn a huge
    // number into a plausible port.
    if (port.is_number_integer() && port.get<int64_t>() >= 1 && port.get<int64_t>() <= 65535) f.port = int(port.get<int64_t>());
    return f;
}

// Values are written unchecked; load does the checking, so an invalid address saved here comes
// back empty.
bool SharedServerFile::save(const std::string& path) const {
    eng::ConfigFile cfg;
    cfg.set_value("server", "address", address);
    cfg.set_value("server", "port", port);
    return cfg.save(path);
}

}  // namespace tv
