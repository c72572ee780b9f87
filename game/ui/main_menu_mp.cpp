// The main menu's multiplayer sheet: the shared world, the session list, hosting and joining by
// address. Replies come from the session service; while none exists, the sheet answers as the
// service does without a connection. Every list or code request has its own time-out, so the
// sheet never waits for ever on a dropped call.
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "game/core/session_service.h"
#include "game/core/upward_hooks.h"
#include "game/ui/main_menu.h"
#include "game/ui/menu_rules.h"
#include "game/ui/ui_theme.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

// Shown on the shared tab when there is no session service, when the request for servers times
// out, and when the service reports the server list as unreachable.
const char* const OFFLINE_SERVERS =
    "Hors ligne : liste des serveurs inaccessible. Utilisez l'adresse manuelle ou jouez en solo.";
const char* const NO_SESSION_SERVICE = "Connexion impossible.";

// The shared tab loads its address and port from this path and saves them to it, so a manual
// address that was accepted once fills the fields on the next opening.
std::string shared_cfg_path() { return eng::fs::user_path(SharedServerFile::FILE_NAME); }

}  // namespace

// The hook may be unset or return null, so callers test the result. The service is looked up again
// at each use instead of being kept in a member, which avoids holding a pointer across a change of
// service.
SessionService* MainMenu::_sessions() const {
    const UpwardHooks& h = UpwardHooks::get();
    return h.sessions ? h.sessions() : nullptr;
}

// Creates an empty sheet and binds the replies once, to the service that exists at this moment.
// The tabs are filled later by _open_mp, which can rebuild the content many times without
// connecting the signals again.
void MainMenu::_build_mp_sheet() {
    Sheet s = _panel("Multijoueur");
    _mp_panel = s.root;
    _mp_box = s.content;
    if (SessionService* ss = _sessions()) {
        ss->servers_received.connect(this, [this](const eng::Variant& list, bool ok) { _mp_shared_fill(list, ok); });
        ss->list_received.connect(this, [this](const eng::Variant& list) { _mp_fill_list(list); });
        ss->join_result.connect(this, [this](bool ok, const std::string& m) { _mp_joined(ok, m); });
        ss->session_failed.connect(this, [this](const std::string& m) { _mp_failed(m); });
    }
}

// Marks a new request as the awaited one and arms its time-out. Serials keep rising: if request 1
// is followed by request 2, the timer of 1 finds _mp_waiting at 2 and does nothing. Callers start
// the wait before they send the request; a reply delivered during the call would otherwise clear
// _mp_waiting first and the wait would then begin with nothing left to come.
uint64_t MainMenu::_mp_wait(std::function<void()> on_timeout) {
    const uint64_t serial = ++_mp_serial;
    _mp_waiting = serial;
    // Outside the tree there is no timer to create, so the request gets a serial but no time-out.
    if (!tree()) return serial;
    eng::Ref<MainMenu> self(this);
    auto timer = tree()->create_timer(SESSION_REPLY_TIMEOUT);
    timer->timeout.connect(this, [self, serial, on_timeout = std::move(on_timeout)] {
        MainMenu* m = self.get();
        if (!m || !m->_mp_reply_expected(serial)) return;
        // Cleared before the callback, so the request no longer counts as awaited while on_timeout
        // runs and may start another wait.
        m->_mp_waiting = 0;
        on_timeout();
    });
    return serial;
}

// Empties the sheet down to its title and starts a new tab. The members that point into the old
// tab are reset, and the handlers of late replies use those null values to see that their tab is
// gone. After this call the tab must place the message label with _mp_place_msg.
void MainMenu::_mp_clear(const std::string& title) {
    const std::vector<eng::Node*> old = _mp_box->children();
    // Child 0 is the title label, which is kept and renamed below, so the loop starts at 1. The
    // old controls are hidden at once because queue_free leaves their removal for later; the tab
    // button whose action is running may be among them.
    for (size_t i = 1; i < old.size(); ++i) {
        if (auto* c = dynamic_cast<eng::CanvasItem*>(old[i])) c->hide();
        old[i]->queue_free();
    }
    _mp_msg.reset();
    _mp_list.reset();
    _mp_planet.reset();
    _mp_free.reset();
    _mp_shared_status.reset();
    _mp_shared_btn.reset();
    _mp_note.reset();
    // Retires the time-out of the previous tab. _mp_serial is left alone, so an old timer cannot
    // match a later request.
    _mp_waiting = 0;
    static_cast<eng::Label*>(old[0])->set_text(title);
    _show_sheet(_mp_panel);
    auto* tabs = _mp_box->add_new_child<eng::HBoxContainer>("Tabs");
    tabs->add_theme_constant_override("separation", 6);
    const std::pair<const char*, const char*> modes[] = {
        {"Partagé", "shared"}, {"Parties", "list"}, {"Héberger", "host"}, {"Par IP", "ip"}};
    for (const auto& [text, mode] : modes) {
        // The mode is stored as a string of its own in the action, since the button outlives this
        // loop.
        auto tab = _button(text, [this, m = std::string(mode)] { _open_mp(m); }, 0);
        tab->add_theme_font_size_override("font_size", 16);
        tab->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        tab->set_clip_text(true);
        tabs->add_child(std::move(tab));
    }
    // The message label is created here so that handlers can find it, but it has no parent yet:
    // each tab decides how far down it goes.
    auto msg = _label("", 14, UITheme::WARN);
    msg->set_autowrap(true);
    _mp_msg = msg.release();
}

// Hands the label made in _mp_clear over to the box, which owns it from then on. Call it once per
// tab: a second call would create a second owner for the same label.
void MainMenu::_mp_place_msg() { _mp_box->add_child(std::unique_ptr<eng::Label>(_mp_msg.get())); }

void MainMenu::_mp_close_btn() { _mp_box->add_child(_button("Fermer", [this] { _mp_panel->hide(); }, 0)); }

// Builds the tab for the given mode; a mode other than "shared", "host" or "ip" gives the session
// list. The requests are sent last, because their answers write into controls that must already be
// in place.
void MainMenu::_open_mp(const std::string& mode) {
    if (!_mp_box) return;
    if (mode == "shared") {
        _mp_clear("Monde partagé");
        auto status = _label("Recherche du serveur…", 16, UITheme::MUTED);
        status->set_autowrap(true);
        _mp_shared_status = static_cast<eng::Label*>(_mp_box->add_child(std::move(status)));
        _mp_shared_btn = static_cast<eng::Button*>(_mp_box->add_child(_button("Rejoindre le monde partagé", [this] {
            _mp_msg->set_text("Connexion…");
            if (SessionService* ss = _sessions())
                ss->join_session(_mp_shared_info);
            else
                _mp_joined(false, NO_SESSION_SERVICE);
        }, 0)));
        // Stays disabled until _mp_shared_fill has a server to join; before that _mp_shared_info
        // is an empty object.
        _mp_shared_btn->set_disabled(true);
        const SharedServerFile stored = SharedServerFile::load(shared_cfg_path());
        auto* address = static_cast<eng::LineEdit*>(
            _mp_box->add_child(_field("Adresse manuelle (hôte ou IP, facultatif)", stored.address)));
        auto* port = static_cast<eng::LineEdit*>(_mp_box->add_child(_field("Port", std::to_string(stored.port))));
        // The raw field pointers are usable here because the fields and this button are children
        // of the same box and are discarded together by _mp_clear.
        _mp_box->add_child(_button("Rejoindre cette adresse", [this, address, port] {
            const std::string a = MenuRules::trim(address->text());
            const std::optional<int> p = MenuRules::join_port(port->text());
            if (!MenuRules::valid_address(a)) return _mp_msg->set_text("Adresse invalide : hôte ou IP attendu.");
            if (!p) return _mp_msg->set_text("Port invalide : un nombre de 1 à 65535.");
            // Saved after both checks have passed and before the connection is tried, so a refused
            // entry does not replace the stored one, while a server that happens to be down is
            // still remembered.
            SharedServerFile{a, *p}.save(shared_cfg_path());
            _mp_msg->set_text("Connexion…");
            if (SessionService* ss = _sessions())
                ss->join_ip(a, *p);
            else
                _mp_joined(false, NO_SESSION_SERVICE);
        }, 0));
        _mp_note = static_cast<eng::Label*>(
            _mp_box->add_child(_label("Serveur injoignable : le jeu reste en solo, rien n'est perdu.", 13, UITheme::MUTED)));
        _mp_note->set_name("Note");
        _mp_note->hide();
        _mp_place_msg();
        _mp_close_btn();
        _mp_shared_info = eng::Variant::object();
        SessionService* ss = _sessions();
        // Without a service the tab goes straight to the offline state, through the same function
        // as a reply or a time-out.
        if (!ss) return _mp_shared_fill(eng::Variant::array(), false);
        _mp_wait([this] { _mp_shared_fill(eng::Variant::array(), false); });
        ss->request_servers();
    } else if (mode == "host") {
        _mp_clear("Héberger une session");
        SessionService* ss = _sessions();
        auto* name = static_cast<eng::LineEdit*>(
            _mp_box->add_child(_field("Nom de la session", "Session de " + (ss ? ss->my_name() : std::string("Joueur")))));
        auto* port = static_cast<eng::LineEdit*>(_mp_box->add_child(_field("Port", std::to_string(SessionService::DEFAULT_PORT))));
        auto vis = std::make_unique<eng::OptionButton>();
        vis->add_item("Public (liste)", 0);
        vis->add_item("Amis", 1);
        vis->add_item("Code seulement", 2);
        vis->select(0);
        vis->set_custom_minimum_size({0, 52});
        auto* visibility = static_cast<eng::OptionButton*>(_mp_box->add_child(std::move(vis)));
        _mp_box->add_child(_button("Lancer l'hébergement", [this, name, port, visibility] {
            // Same order as the items of the visibility list: "Amis" is index 1 and gives
            // "friends". The clamp below keeps the index inside this array even if nothing is
            // selected.
            static const char* const KEYS[] = {"public", "friends", "code"};
            const std::string n = MenuRules::cut_chars(MenuRules::trim(name->text()), 60);
            const int sel = std::clamp(visibility->selected(), 0, 2);
            SessionService* s = _sessions();
            if (!s) return _mp_failed(NO_SESSION_SERVICE);
            // The menu moves on to the game when host() returns true; otherwise the sheet stays
            // open with its fields as typed.
            if (s->host(n, MenuRules::host_port(port->text()), KEYS[sel])) _play();
        }, 0));
        _mp_place_msg();
        _mp_close_btn();
    } else if (mode == "ip") {
        _mp_clear("Rejoindre par IP");
        auto* address = static_cast<eng::LineEdit*>(_mp_box->add_child(_field("Adresse IP ou nom d'hôte")));
        auto* port = static_cast<eng::LineEdit*>(_mp_box->add_child(_field("Port", std::to_string(SessionService::DEFAULT_PORT))));
        _mp_box->add_child(_button("Rejoindre", [this, address, port] {
            const std::string a = MenuRules::trim(address->text());
            const std::optional<int> p = MenuRules::join_port(port->text());
            if (!p) return _mp_msg->set_text("Port invalide : un nombre de 1 à 65535.");
            _mp_msg->set_text("Connexion…");
            if (SessionService* s = _sessions())
                s->join_ip(a, *p);
            else
                _mp_joined(false, NO_SESSION_SERVICE);
        }, 0));
        _mp_place_msg();
        _mp_close_btn();
    } else {
        _mp_clear("Serveurs");
        auto planets = std::make_unique<eng::OptionButton>();
        planets->add_item("Toutes les planètes", 0);
        const auto* um = UniverseManager::get();
        const eng::Variant all = um ? um->all_planets() : eng::Variant::array();
        // Items carry the planet's own id, not their position, and _mp_refresh sends that id.
        // Without a universe manager the list holds just the "all planets" entry, with id 0.
        for (const eng::Variant& p : eng::as_list(all))
            planets->add_item(MenuRules::text_of(p, "name"), int(eng::get_int(p, "id")));
        planets->select(0);
        planets->set_custom_minimum_size({0, 52});
        _mp_planet = static_cast<eng::OptionButton*>(_mp_box->add_child(std::move(planets)));
        auto free = std::make_unique<eng::CheckBox>("Places libres seulement");
        free->set_custom_minimum_size({0, 56});
        _mp_free = static_cast<eng::CheckBox*>(_mp_box->add_child(std::move(free)));
        _mp_box->add_child(_button("Rafraîchir", [this] { _mp_refresh(); }, 0));
        _mp_list = _mp_box->add_new_child<eng::VBoxContainer>("Sessions");
        _mp_list->add_theme_constant_override("separation", 6);
        auto* code = static_cast<eng::LineEdit*>(_mp_box->add_child(_field("Code d'invitation")));
        _mp_box->add_child(_button("Rejoindre par code", [this, code] {
            _mp_msg->set_text("Recherche…");
            SessionService* s = _sessions();
            if (!s) return _mp_joined(false, NO_SESSION_SERVICE);
            // The wait replaces that of a list request still under way, whose timer then does
            // nothing.
            _mp_wait([this] { _mp_joined(false, NO_REPLY_TEXT); });
            s->join_by_code(code->text());
        }, 0));
        _mp_place_msg();
        _mp_close_btn();
        // Comes last because the refresh writes to the message label and reads the two filters
        // built above.
        _mp_refresh();
    }
}

void MainMenu::_mp_refresh() {
    // These members are null while another tab is shown. The checkbox is set and reset together
    // with the planet list, so it needs no test of its own.
    if (!_mp_msg || !_mp_planet) return;
    _mp_msg->set_text("Chargement…");
    SessionService* ss = _sessions();
    if (!ss) return _mp_fill_list(eng::Variant::array());
    _mp_wait([this] {
        if (!_mp_list) return;
        // Filling with an empty list removes the old rows but also writes "Aucune session en
        // cours.", so the time-out text has to be set after it.
        _mp_fill_list(eng::Variant::array());
        if (_mp_msg) _mp_msg->set_text(NO_REPLY_TEXT);
    });
    ss->request_list(_mp_planet->selected_id(), _mp_free->is_pressed());
}

void MainMenu::_mp_shared_fill(const eng::Variant& servers, bool reachable) {
    // Another tab is open: the answer is dropped before _mp_waiting is touched, since that may now
    // belong to the other tab's request.
    if (!_mp_shared_status) return;
    _mp_waiting = 0;
    const eng::Variant& list = eng::as_list(servers);
    if (!reachable) {
        _mp_shared_status->set_text(OFFLINE_SERVERS);
        if (_mp_note) _mp_note->show();
    } else if (list.empty()) {
        _mp_shared_status->set_text("Aucun serveur en ligne pour le moment. Vous restez en solo.");
    } else {
        // The first server of the list is the one offered; the join button sends this record.
        _mp_shared_info = eng::as_dict(list[0]);
        _mp_shared_status->set_text(MenuRules::server_status(_mp_shared_info));
        if (_mp_shared_btn) _mp_shared_btn->set_disabled(false);
    }
}

void MainMenu::_mp_fill_list(const eng::Variant& sessions) {
    // As in _mp_shared_fill, a list that arrives after a change of tab must not end the wait of
    // the new one.
    if (!_mp_list) return;
    _mp_waiting = 0;
    for (eng::Node* old : _mp_list->children()) {
        static_cast<eng::CanvasItem*>(old)->hide();
        old->queue_free();
    }
    const eng::Variant& list = eng::as_list(sessions);
    if (_mp_msg) _mp_msg->set_text(list.empty() ? "Aucune session en cours." : "");
    for (const eng::Variant& s : list) {
        // The action keeps its own record, because the list belongs to the caller and the button
        // is pressed long after this function returns.
        auto b = _button(MenuRules::session_label(s), [this, record = eng::as_dict(s)] {
            if (_mp_msg) _mp_msg->set_text("Connexion…");
            if (SessionService* ss = _sessions())
                ss->join_session(record);
            else
                _mp_joined(false, NO_SESSION_SERVICE);
        }, 0);
        b->add_theme_font_size_override("font_size", 15);
        b->set_clip_text(true);
        _mp_list->add_child(std::move(b));
    }
}

// Ends a join attempt, whether by code, address or session record. Success goes through _play, so
// the sign-in test and the character choice still apply. A failure reads, for instance, "Connexion
// impossible. Vous restez en solo."; the note exists on the shared tab alone, hence its test.
void MainMenu::_mp_joined(bool ok, const std::string& msg) {
    _mp_waiting = 0;
    if (ok) return _play();
    if (_mp_msg) _mp_msg->set_text(msg + " Vous restez en solo.");
    if (_mp_note) _mp_note->show();
}

// The label is null until a tab has been opened, and a failure may be reported before that.
void MainMenu::_mp_failed(const std::string& msg) {
    if (_mp_msg) _mp_msg->set_text(msg);
}

}  // namespace tv
