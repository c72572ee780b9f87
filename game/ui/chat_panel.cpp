/*
 * Shows chat channels in tabs and gets their messages by two routes. The general and planet
 * channels are polled: process counts down to poll, _fetch sends a tagged request, and the answer
 * returns through _on_response to _take, which keeps only ids above the highest one seen. Session
 * messages are pushed by SessionChat and go straight to _append. Both routes end in _render, which
 * redraws the log from the stored lines of the current tab. Sending follows the same split, and a
 * message posted to the service appears only once a poll brings it back.
 */
#include "game/ui/chat_panel.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/clock.h"
#include "engine/core/format.h"
#include "engine/core/text.h"
#include "game/networking/network_manager.h"
#include "game/networking/session_chat.h"
#include "game/ui/ui_kit.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

// Lets lines() return a reference for a channel that has no entry, without creating one in a const
// method.
const std::vector<std::string> NO_LINES;

// A whole number, from an integer or from a real without a fraction; nothing for anything else.
std::optional<int64_t> whole_number(const eng::Variant& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        double d = v.get<double>();
        // 12.0 gives 12, while 12.5, infinity and NaN give nothing. The bound lies just under
        // 2^53, so a double below it holds whole numbers exactly and the cast cannot overflow.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return int64_t(d);
    }
    return std::nullopt;
}

// A missing key, a null or a value of another type all give the fallback, so one malformed field
// does not cost the whole message.
std::string text_field(const eng::Variant& item, const char* key, const std::string& otherwise) {
    auto it = item.find(key);
    return it != item.end() && it->is_string() ? it->get<std::string>() : otherwise;
}

std::string post_refusal(int code) {
    switch (code) {
        case 429: return ChatPanel::RATE_LIMIT;
        case 403: return "Envoi refusé (compte banni ou canal inaccessible).";
        case 422: return "Message refusé (vide ou trop long).";
        default: return eng::format("Erreur d'envoi (%d).", code);
    }
}

}  // namespace

ChatPanel::ChatPanel() : eng::VBoxContainer("ChatPanel") {}

// ----- texts -----


std::string ChatPanel::service_line(const std::string& username, const std::string& title, const std::string& body) {
    // Each field is escaped on its own before being joined, so that brackets typed by a user show
    // as text while the colour tags added here still work.
    std::string line = "[color=#7fdcff]" + eng::escape_bbcode(username) + "[/color]";
    if (!title.empty()) line += " [color=#888](" + eng::escape_bbcode(title) + ")[/color]";
    return line + " : " + eng::escape_bbcode(body);
}

std::string ChatPanel::session_line(const std::string& who, const std::string& text) {
    return "[color=#7fdcff]" + eng::escape_bbcode(who) + "[/color] : " + eng::escape_bbcode(text);
}

// ----- building -----

void ChatPanel::enter_tree() {
    // Coming back into the tree must neither add the controls twice nor connect the signals twice,
    // which would store each session message two times. _build runs before the rest because the
    // later steps fill the controls it creates.
    if (_built) return;
    _built = true;
    set_process_mode(eng::ProcessMode::Always);
    _build();
    _connect();
    set_open(false);
    _session_changed();
}

void ChatPanel::_build() {
    auto toggle = std::make_unique<eng::Button>("Chat");
    toggle->set_focus_mode(eng::FocusMode::None);
    UIKit::discreet(toggle.get());
    toggle->pressed.connect(this, [this] { set_open(!is_open); });
    _toggle_btn = static_cast<eng::Button*>(add_child(std::move(toggle)));

    _body = add_new_child<eng::VBoxContainer>();
    _body->set_custom_minimum_size({380, 0});
    auto* tabs = _body->add_new_child<eng::HBoxContainer>();
    const std::pair<const char*, const char*> TABS[] = {
        {"general", "Général"}, {"planet", "Planète"}, {"session", "Session"}};
    for (const auto& [id, text] : TABS) {
        auto b = std::make_unique<eng::Button>(text);
        b->set_toggle_mode(true);
        b->set_focus_mode(eng::FocusMode::None);
        b->set_meta("tab", id);
        b->pressed.connect(this, [this, t = std::string(id)] { set_tab(t); });
        _tabs[id] = static_cast<eng::Button*>(tabs->add_child(std::move(b)));
    }
    // Stays hidden until _session_changed finds an active session.
    _tabs["session"]->hide();

    auto log = std::make_unique<eng::RichTextLabel>("", "ChatLog");
    log->scroll_following = true;
    log->set_custom_minimum_size({380, 180});
    _log = static_cast<eng::RichTextLabel*>(_body->add_child(std::move(log)));
    auto status = UIKit::label("", 14, UITheme::WARN, true);
    status->set_name("ChatStatus");
    _status = static_cast<eng::Label*>(_body->add_child(std::move(status)));
    auto input = std::make_unique<eng::LineEdit>("ChatInput");
    input->set_max_length(INPUT_MAX);
    input->set_placeholder("Message (Entrée pour envoyer)");
    input->text_submitted.connect(this, [this](std::string text) { send(text); });
    _input = static_cast<eng::LineEdit*>(_body->add_child(std::move(input)));
}

void ChatPanel::_connect() {
    if (auto* nm = NetworkManager::get()) {
        nm->universe_response.connect(
            this, [this](std::string tag, int code, eng::Variant data) { _on_response(tag, code, data); });
        nm->logged_out.connect(this, [this] { _reset(); });
    }
    SessionChat& session = SessionChat::get();
    session.chat_received.connect(this, [this](std::string who, std::string text) { _on_session_chat(who, text); });
    session.session_started.connect(this, [this] { _session_changed(); });
    session.session_ended.connect(this, [this] { _session_changed(); });
}

// ----- state -----

void ChatPanel::set_open(bool v) {
    is_open = v;
    if (v) unread = 0;
    // Makes the next process call poll at once instead of waiting out the interval of the previous
    // state.
    _timer = 0.0;
    if (_body) _body->set_visible(v);
    _update_button();
    _render();
}

void ChatPanel::set_tab(const std::string& t) {
    tab = t;
    _timer = 0.0;
    _render();
}

std::string ChatPanel::_planet_channel() const {
    auto* um = UniverseManager::get();
    int id = um ? um->planet_id : 0;
    // Planet 42 gives "planet:42"; no universe manager, or an id of 0 or less, gives an empty
    // string, which callers take as no channel.
    return id > 0 ? eng::format("planet:%d", id) : "";
}

std::string ChatPanel::channel_for(const std::string& t) const {
    // Every other tab name falls through to the planet channel, so the result may be empty.
    if (t == "session" || t == "general") return t;
    return _planet_channel();
}

bool ChatPanel::can_poll() const {
    auto* nm = NetworkManager::get();
    return nm && nm->is_logged_in() && nm->is_online();
}

const std::vector<std::string>& ChatPanel::lines(const std::string& channel) const {
    auto it = _lines.find(channel);
    return it == _lines.end() ? NO_LINES : it->second;
}

// Counts the lines added as news. Unlike the size of lines(), it goes on growing once old lines
// are trimmed, so a new arrival can still be noticed.
int64_t ChatPanel::appended(const std::string& channel) const {
    auto it = _appended.find(channel);
    return it == _appended.end() ? 0 : it->second;
}

const std::string& ChatPanel::status_text() const {
    static const std::string none;
    return _status ? _status->text() : none;
}

void ChatPanel::_warn(const std::string& text) {
    if (_status) _status->set_text(text);
}

// ----- polling -----

void ChatPanel::process(double dt) {
    _timer -= dt;
    if (_timer > 0.0) return;
    _timer = is_open ? POLL_OPEN : POLL_CLOSED;
    poll();
}

void ChatPanel::poll() {
    if (!can_poll()) return;
    const std::string planet = _planet_channel();
    // An open panel polls just the channel on view, with general standing in for the session tab
    // or a missing planet. A closed one polls both, so that the unread count covers them.
    if (is_open) {
        _fetch(tab == "planet" && !planet.empty() ? planet : "general");
        return;
    }
    _fetch("general");
    if (!planet.empty()) _fetch(planet);
}

void ChatPanel::_fetch(const std::string& channel) {
    const std::string tag = GET_TAG + channel;
    const int64_t now = eng::clock::ticks_msec();
    auto it = _pending.find(tag);
    // One request at a time per channel: another waits until the answer clears the entry or
    // HOLD_MS has passed, so a lost answer cannot block the channel for good.
    if (it != _pending.end() && now - it->second < HOLD_MS) return;
    auto* nm = NetworkManager::get();
    if (!nm) return;
    _pending[tag] = now;
    ++requests_sent;
    auto last = _last_id.find(channel);
    // Asks only for what follows the highest id taken: after message 17 of general, the path is
    // "chat/general?after_id=17". Zero asks from the start.
    nm->universe_call("GET", eng::format("chat/%s?after_id=%d", channel, last == _last_id.end() ? 0 : last->second),
                      eng::Variant(), tag);
}

void ChatPanel::_on_response(const std::string& tag, int code, const eng::Variant& data) {
    const bool is_poll = eng::text::starts_with(tag, GET_TAG);
    // The signal also carries answers to requests made elsewhere, so the prefix decides which ones
    // belong here.
    if (!is_poll && !eng::text::starts_with(tag, POST_TAG)) return;
    _pending.erase(tag);
    // The channel is all that follows the first bar, so both tag prefixes must end with their only
    // bar.
    const std::string channel = tag.substr(tag.find('|') + 1);
    if (!is_poll) {
        if (code == 200 || code == 201) {
            _warn("");
            // Polls at the next process call, which is how the message just sent reaches the log.
            _timer = 0.0;
        } else {
            _warn(post_refusal(code));
        }
        return;
    }
    if (code == 200) {
        _take(channel, data);
        if (!status_text().empty()) _warn("");
    } else if (code == 429) {
        _warn("Trop de requêtes, patientez un instant.");
    } else if (code == 403 || code == 404) {
        _warn("Ce canal n'est pas accessible.");
    }
}

void ChatPanel::_take(const std::string& channel, const eng::Variant& data) {
    auto list = data.is_object() ? data.find("data") : data.end();
    if (list == data.end() || !list->is_array()) return;
    // Read before _last_id[channel] below creates the entry. The first load is history and counts
    // neither as news nor as unread; an empty first reply still creates the entry, so the next
    // message does count.
    const bool first_load = !_last_id.count(channel);
    // Taken in id order, so that a reply in another order loses nothing to the highest-id rule.
    std::vector<std::pair<int64_t, const eng::Variant*>> messages;
    for (const eng::Variant& item : *list) {
        if (!item.is_object()) continue;
        auto id = item.find("id") != item.end() ? whole_number(item["id"]) : std::nullopt;
        if (id) messages.emplace_back(*id, &item);
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int64_t& highest = _last_id[channel];
    for (const auto& [id, item] : messages) {
        // With 12 as the highest, a reply of 14, 12, 13 is sorted, 12 is dropped, then 13 and 14
        // are added. This also absorbs repeats from overlapping requests.
        if (id <= highest) continue;
        highest = id;
        _append(channel,
                service_line(text_field(*item, "username", "?"), text_field(*item, "title", ""),
                             text_field(*item, "body", "")),
                !first_load);
        if (!is_open && !first_load) ++unread;
    }
    _update_button();
    _render();
}

void ChatPanel::_append(const std::string& channel, std::string line, bool news) {
    std::vector<std::string>& kept = _lines[channel];
    kept.push_back(std::move(line));
    // Drops the oldest lines and keeps the last MAX_LINES.
    if (kept.size() > size_t(MAX_LINES)) kept.erase(kept.begin(), kept.end() - MAX_LINES);
    if (news) ++_appended[channel];
}

// ----- session -----

void ChatPanel::_on_session_chat(const std::string& who, const std::string& text) {
    _append("session", session_line(who, text));
    // Unlike polled messages, a session message counts as unread even in an open panel when
    // another tab is on view.
    if (!is_open || tab != "session") {
        ++unread;
        _update_button();
    }
    _render();
}

// Runs at build time and at both ends of a session. A start brings its tab forward; an end forgets
// its lines and moves the player off a tab that is about to be hidden.
void ChatPanel::_session_changed() {
    const bool active = SessionChat::get().in_session();
    if (_tabs.count("session")) _tabs["session"]->set_visible(active);
    if (!active) {
        _lines.erase("session");
        if (tab == "session") tab = "general";
    } else if (tab != "session") {
        set_tab("session");
    }
    _render();
}

void ChatPanel::_reset() {
    // Without the ids, the first reply after the next login is a first load again, so its history
    // does not count as unread.
    _last_id.clear();
    _lines.clear();
    unread = 0;
    _update_button();
    _render();
}

// ----- sending -----

void ChatPanel::send(const std::string& typed) {
    if (_input) _input->release_focus();
    const std::string text = eng::text::substr_chars(eng::text::trim(typed), 0, INPUT_MAX);
    if (text.empty()) return;
    // Handled before the login and network checks, which apply only to the service's channels.
    if (tab == "session") {
        if (_input) _input->set_text("");
        SessionChat::get().send_chat(text);
        return;
    }
    auto* nm = NetworkManager::get();
    // The refusals here return before the field is emptied, so the player keeps the typed text and
    // can send it again.
    if (!nm || !nm->is_logged_in()) return _warn(SIGN_IN_TO_SEND);
    if (!nm->is_online()) return _warn(OFFLINE);
    const std::string channel = channel_for(tab);
    if (channel.empty()) return _warn(NO_PLANET);
    if (_input) _input->set_text("");
    _warn("");
    ++requests_sent;
    nm->universe_call("POST", "chat/" + channel, eng::Variant{{"body", text}}, POST_TAG + channel);
}

// ----- drawing -----

void ChatPanel::_update_button() {
    if (!_toggle_btn) return;
    if (is_open)
        _toggle_btn->set_text("Chat ▾");
    else
        _toggle_btn->set_text(unread > 0 ? eng::format("Chat (%d)", unread) : "Chat");
}

void ChatPanel::_render() {
    if (!_log) return;
    // The pressed state is forced from tab, so clicking the current tab cannot switch it off. No
    // signal is wanted, as this also runs inside the buttons' own pressed handler.
    for (auto& [id, button] : _tabs) button->set_pressed_no_signal(id == tab);
    auto* nm = NetworkManager::get();
    const bool signed_out = !nm || !nm->is_logged_in();
    std::string shown;
    if (signed_out && is_open && tab != "session") {
        shown = SIGN_IN_TO_READ;
    } else {
        const std::string channel = channel_for(tab);
        if (!channel.empty()) shown = eng::text::join(lines(channel), "\n");
    }
    // Polls often bring nothing new, so the label is touched only when its text differs.
    if (_log->text() != shown) _log->set_text(shown);
}

}  // namespace tv
