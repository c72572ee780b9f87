// The two panels the HUD builds itself: the players of the running session, and the web service's
// state with the account, the sign-in form, the codex cache, the request queue and the events.
#include <algorithm>

#include "engine/core/config_file.h"
#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/text.h"
#include "engine/ui/basic_controls.h"
#include "game/core/game_manager.h"
#include "game/networking/network_manager.h"
#include "game/ui/hud/hud.h"
#include "game/core/upward_hooks.h"
#include "game/ui/ui_kit.h"

namespace tv {

namespace {

// Without a game manager the message is dropped.
void toast(const std::string& text, const std::string& kind) {
    if (auto* gm = GameManager::get()) gm->toast(text, kind);
}

// Turns one value of a service reply into display text. A non-object, a missing key, null, and
// also a boolean, list or nested object all give the fallback, so callers can pass replies without
// checking their shape.
std::string text_or(const eng::Variant& d, const char* key, const std::string& fallback) {
    if (!d.is_object() || !d.contains(key) || d[key].is_null()) return fallback;
    const eng::Variant& v = d[key];
    if (v.is_string()) return v.get<std::string>();
    // Tested before the general number case, which is true for integers as well; 42 becomes "42".
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) return eng::format("%s", eng::to_json(v));
    return fallback;
}

// Takes "name", then "title", then "?". An empty string counts as missing, so an event with an
// empty name still shows its title.
std::string event_name(const eng::Variant& event) {
    std::string name = text_or(event, "name", "");
    if (name.empty()) name = text_or(event, "title", "");
    return name.empty() ? "?" : name;
}

// The list owns the label; the returned pointer is for further changes by the caller.
eng::Label* add_line(eng::VBoxContainer* list, const std::string& text, eng::Color colour = UITheme::TEXT,
                     int size = 16) {
    return static_cast<eng::Label*>(list->add_child(UIKit::label(text, size, colour, true)));
}

}  // namespace

// ----- players -----

void Hud::render_players() {
    const UpwardHooks& links = UpwardHooks::get();
    auto list = std::make_unique<eng::VBoxContainer>("Players");
    list->add_theme_constant_override("separation", 8);
    std::map<int, std::string> roster = links.players ? links.players() : std::map<int, std::string>{};
    bool active = links.session_active && links.session_active();
    // Both conditions are needed: a roster without an active session, or an active session with
    // nobody listed, still shows the solo text.
    if (!active || roster.empty()) {
        add_line(list.get(), "Vous jouez en solo. Hébergez ou rejoignez une session depuis le menu principal.",
                 UITheme::MUTED);
        _body_add(_scroll(std::move(list)));
        return;
    }
    std::string session = links.session_name ? links.session_name() : "";
    add_line(list.get(), eng::format("%s · %d joueur(s)", session.empty() ? "Session" : session, int(roster.size())),
             UITheme::CYAN, 18);
    bool host = links.is_host && links.is_host();
    // The host is peer 1, the same rule that picks the "Hôte" label below, so a host needs no
    // lookup. Others ask for their id and fall back to 0 when the hook is empty.
    int own = host ? 1 : (links.own_peer_id ? links.own_peer_id() : 0);
    bool odd = false;
    // The map is sorted by peer id, so the row order stays the same from one rendering to the
    // next.
    for (const auto& [peer, name] : roster) {
        auto row = std::make_unique<eng::PanelContainer>("PlayerRow");
        row->add_theme_stylebox_override("panel", UITheme::box(odd ? UITheme::PANEL_2 : UITheme::PANEL, UITheme::TRANSPARENT,
                                                               8, 10));
        odd = !odd;
        auto* line = row->add_new_child<eng::HBoxContainer>();
        line->add_theme_constant_override("separation", 16);
        auto who = UIKit::label(name + (peer == own ? "  (vous)" : ""), 16);
        who->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        line->add_child(std::move(who));
        // A negative ping means unknown and shows a dash, which is also the result without a hook;
        // a ping of 0 is a real value and shows as "0 ms".
        int ping = links.ping_ms ? links.ping_ms(peer) : -1;
        line->add_child(UIKit::label(ping < 0 ? "—" : eng::format("%d ms", ping), 16, UITheme::MUTED));
        line->add_child(UIKit::label(peer == 1 ? "Hôte" : "Joueur", 16, peer == 1 ? UITheme::CYAN : UITheme::TURQ));
        list->add_child(std::move(row));
    }
    _body_add(_scroll(std::move(list)));
}

// ----- network -----

std::string Hud::prefill_email() {
    // The address held by the network manager wins over the one in the settings file. When neither
    // yields one, the field starts empty.
    if (auto* nm = NetworkManager::get(); nm && !nm->login_email.empty()) return nm->login_email;
    eng::ConfigFile settings;
    std::string path = eng::fs::user_path(NetworkManager::SETTINGS_FILE);
    if (!eng::fs::exists(path) || !settings.load(path)) return "";
    eng::Variant v = settings.get_value("network", EMAIL_SETTING, "");
    // The file can hold a value of another type under this key, and only a string may go into the
    // field.
    return v.is_string() ? v.get<std::string>() : "";
}

// Builds the panel from the manager's current fields. The middle part depends on the sign-in
// state: account and statistics when signed in, the form otherwise; the status above and the
// cache, queue and events below appear in both cases.
void Hud::render_network() {
    auto* nm = NetworkManager::get();
    if (!nm) return;
    auto list = std::make_unique<eng::VBoxContainer>("Network");
    list->add_theme_constant_override("separation", 10);
    static const char* const STATUS[] = {"Hors ligne (le jeu reste jouable, nouvelle tentative automatique)",
                                         "Connexion en cours…", "En ligne"};
    const eng::Color COLOURS[] = {UITheme::WARN, UITheme::MUTED, UITheme::TURQ};
    // The status indexes both three-entry tables, so it is forced into 0 to 2: a value of 5 would
    // read as 2, "En ligne".
    int s = std::clamp(nm->status, 0, 2);
    add_line(list.get(), std::string("Statut : ") + STATUS[s], COLOURS[s], 17);
    add_line(list.get(), "API : " + nm->base_url, UITheme::MUTED, 15);

    if (nm->is_logged_in()) {
        add_line(list.get(), eng::format("Connecté : %s (@%s)", text_or(nm->user, "name", "?"),
                                         text_or(nm->user, "username", "?")));
        // A profile without "stats" gives an empty object, and the statistics line is then left
        // out.
        const eng::Variant stats = nm->profile.is_object() && nm->profile.contains("stats") ? nm->profile["stats"]
                                                                                            : eng::Variant::object();
        if (stats.is_object() && !stats.empty())
            add_line(list.get(),
                     eng::format("Profil Vevazudevaru : %s découvertes enregistrées, %s/%s régions explorées, Codex "
                                 "publié : %s fiches",
                                 text_or(stats, "discoveries", "0"), text_or(stats, "regions_explored", "0"),
                                 text_or(stats, "regions_total", "0"), text_or(stats, "codex_total", "0")),
                     UITheme::TEXT, 15);
        // Only a list or an object is counted; any other value, null included, counts as 0.
        int server = nm->server_discoveries.is_array() || nm->server_discoveries.is_object()
                         ? int(nm->server_discoveries.size())
                         : 0;
        add_line(list.get(), eng::format("Découvertes validées par le serveur : %d (lecture seule)", server),
                 UITheme::MUTED, 15);
        // The button looks the manager up again when pressed instead of holding on to the pointer
        // from this rendering.
        auto out = UIKit::secondary("Se déconnecter", [] {
            if (auto* n = NetworkManager::get()) n->logout();
        });
        out->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
        list->add_child(std::move(out));
    } else {
        add_line(list.get(), "Connexion à l'Vevazudevaru (optionnelle)", UITheme::CYAN);
        auto email = std::make_unique<eng::LineEdit>("Email");
        email->set_placeholder("E-mail");
        // Once the player has edited the field, the typed text wins even when it is empty.
        // Clearing a prefilled address therefore survives a rebuild of the panel, where testing
        // for an empty text would bring the address back.
        email->set_text(_email_touched ? _typed_email : prefill_email());
        email->set_custom_minimum_size({360, 0});
        email->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
        email->text_changed.connect([this](std::string t) {
            _typed_email = std::move(t);
            _email_touched = true;
        });
        // The list owns both fields; these pointers let _do_login read and clear them.
        _email_field = static_cast<eng::LineEdit*>(list->add_child(std::move(email)));
        auto password = std::make_unique<eng::LineEdit>("Password");
        password->set_placeholder("Mot de passe");
        password->set_secret(true);
        // Puts back what was typed before the panel was rebuilt. After a sign-in attempt
        // _typed_password is empty, so nothing returns.
        password->set_text(_typed_password);
        password->set_custom_minimum_size({360, 0});
        password->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
        password->text_changed.connect([this](std::string t) { _typed_password = std::move(t); });
        // Enter in the password field takes the same path as the button.
        password->text_submitted.connect([this](std::string) { _do_login(); });
        _password_field = static_cast<eng::LineEdit*>(list->add_child(std::move(password)));
        auto in = UIKit::primary("Se connecter", [this] { _do_login(); });
        in->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
        list->add_child(std::move(in));
    }
    list->add_new_child<eng::HSeparator>();

    int cached = nm->codex_cache.is_object() || nm->codex_cache.is_array() ? int(nm->codex_cache.size()) : 0;
    // Makes the timestamp readable by replacing the separator: "08T12" becomes "08 12". No
    // synchronisation yet gives "jamais".
    std::string last = nm->last_sync.empty() ? "jamais" : eng::text::replace_all(nm->last_sync, "T", " ");
    add_line(list.get(), eng::format("Codex en cache : %d fiches · dernière synchro : %s", cached, last),
             UITheme::TEXT, 15);
    add_line(list.get(), eng::format("Requêtes en attente (file hors ligne) : %d", nm->pending_count()),
             UITheme::TEXT, 15);
    if (!nm->last_error.empty()) add_line(list.get(), "Dernière erreur : " + nm->last_error, UITheme::WARN, 15);
    std::vector<std::string> names;
    // Running events come before upcoming ones. An absent or malformed list is skipped, and an
    // event present in both is named twice.
    for (const char* key : {"active", "upcoming"})
        if (nm->events.is_object() && nm->events.contains(key) && nm->events[key].is_array())
            for (const auto& event : nm->events[key]) names.push_back(event_name(event));
    if (!names.empty()) add_line(list.get(), "Événements : " + eng::text::join(names, ", "), UITheme::TEXT, 15);
    auto sync = UIKit::secondary("Synchroniser maintenant", [this] { _sync_now(); });
    sync->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    list->add_child(std::move(sync));
    add_line(list.get(),
             "Vos découvertes en jeu restent locales : seul le futur serveur de jeu autoritaire pourra les enregistrer "
             "dans l'Vevazudevaru.",
             UITheme::MUTED, 14);
    _body_add(_scroll(std::move(list)));
}

// Reached from the button and from Enter. It reads the fields themselves rather than the typed
// copies, because a prefilled address never passed through text_changed.
void Hud::_do_login() {
    if (!_email_field || !_password_field) return;
    // Only the address is trimmed; spaces at the ends of a password may belong to it.
    std::string email = eng::text::trim(_email_field->text());
    std::string password = _password_field->text();
    // Returning before the clearing steps keeps what was already typed, so only the missing part
    // has to be filled in.
    if (email.empty() || password.empty()) {
        toast("Renseignez l'e-mail et le mot de passe.", "warning");
        return;
    }
    if (auto* nm = NetworkManager::get()) nm->login(email, password);
    // The password is not kept past the sign-in request.
    password.assign(password.size(), '\0');
    _password_field->set_text("");
    // Needed besides emptying the field: render_network fills the new field from this copy.
    _typed_password.clear();
    _password_field->release_focus();
    _email_field->release_focus();
    // Announces only that the attempt has begun; the result is not examined here.
    toast("Connexion en cours…", "info");
}

// Asks the manager to retry at once; the message confirms the request, not its success.
void Hud::_sync_now() {
    if (auto* nm = NetworkManager::get()) nm->retry_now();
    toast("Synchronisation demandée.", "info");
}

}  // namespace tv
