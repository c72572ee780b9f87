#pragma once
// The main menu's pure rules, apart from its widgets so they can be checked on their own: the
// small-window scale, orientation and sheet placement, the texts that follow the account, the
// update and the sessions, the checks of addresses and ports typed by the player, and the file
// that keeps the hand-typed shared-world address.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/variant.h"
#include "engine/ui/ui_types.h"
#include "game/core/session_service.h"

namespace tv {

class MenuRules {
public:
    MenuRules() = delete;

    // The interface is laid out 1:1 in window pixels; below 700 px on the shorter side the
    // whole interface is scaled so that side spans 540 units. A width of 0 or less (a window
    // not yet reported) keeps `saved`.
    static float phone_scale(int width, int height, float saved);
    // Wider than 1.1 times its height.
    static bool landscape(eng::Vec2 size);
    // Sheets cover the whole menu below 900 units of width.
    static bool phone_sheet(float menu_width);
    // Where the centred sheet lies on a large menu: 600 wide, min(height - 60, 720) high.
    static eng::Rect2 centred_sheet(eng::Vec2 menu);

    // "1.5 / 3.0 Mo" (mebibytes to one decimal; "?" for an unknown total) and the bar's percent.
    static std::string progress_text(int64_t done, int64_t total);
    static double progress_percent(int64_t done, int64_t total);

    // At most max_chars code points, never cutting inside a UTF-8 sequence.
    static std::string cut_chars(const std::string& text, size_t max_chars);
    static std::string trim(const std::string& text);
    // The first two characters of a name, upper case; "?" for an empty name.
    static std::string initials(const std::string& name);
    // The account user's display name: "username", else "name", else "joueur".
    static std::string display_name(const eng::Variant& user);

    // "" when the address may be used for the service, else why not: it must begin with
    // http:// or https://, and plain http only reaches this machine (a password would
    // otherwise cross the network in clear).
    static std::string service_url_refusal(const std::string& url);
    static bool is_this_machine(const std::string& host);
    // The sign-up page of the configured service: its scheme and host, then "/inscription".
    static std::string signup_url(const std::string& base_url);

    // A port typed for joining: a whole number 1..65535, else nothing.
    static std::optional<int> join_port(const std::string& text);
    // A port typed for hosting: a whole number clamped to 1024..65535 (1024 when not a number).
    static int host_port(const std::string& text);
    // A host name or IP address: letters, digits, '.', '-', ':', '[' and ']', at most 253 bytes.
    static bool valid_address(const std::string& address);

    static std::string login_failure_text(const std::string& kind, const std::string& message, int retry_after);
    // The label of a record value: text as is, a number written out, "?" for missing or null.
    static std::string text_of(const eng::Variant& record, const std::string& key, const std::string& fallback = "?");
    static std::string session_label(const eng::Variant& session);
    static std::string server_status(const eng::Variant& server);
    // A character's button: its name, "  —  " and its planet's name, "  (hors ligne)" when local.
    static std::string character_label(const eng::Variant& character);
};

// "shared_server.cfg": the shared-world address typed by hand. Values are checked when read: an
// address that is no host name or IP is dropped, a port outside 1..65535 falls back to the default game port.
struct SharedServerFile {
    static inline const std::string FILE_NAME = "shared_server.cfg";
    std::string address;
    int port = SessionService::DEFAULT_PORT;

    static SharedServerFile load(const std::string& path);
    bool save(const std::string& path) const;
};

}  // namespace tv
