#pragma once
// ChatPanel: the player's chat channels and their transport. Two channels of the web service,
// polled over HTTP ("general" for everyone, "planet:<id>" for the current planet), and the chat
// of the current multiplayer session ("session"), which travels between peers. The HUD keeps one
// panel per planet scene, hidden: it is the store the overlay chat mirrors and the way it posts.
// Polls come every 3 s unfolded (the shown channel) or 15 s folded (general and the planet);
// a poll left unanswered holds its channel back for 20 s. Each channel keeps its last 120 lines,
// as BBCode in which no user text can open a tag. Unread lines are counted while folded; a
// channel's first load counts nothing. Everything is emptied at sign-out.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/rich_text_label.h"

namespace tv {

class ChatPanel : public eng::VBoxContainer {
public:
    static constexpr double POLL_OPEN = 3.0;
    static constexpr double POLL_CLOSED = 15.0;
    static constexpr int MAX_LINES = 120;
    static constexpr int64_t HOLD_MS = 20000;  // an unanswered poll holds its channel this long
    static constexpr int INPUT_MAX = 500;      // characters of a typed message
    static inline const std::string GET_TAG = "uni_chat_get|";
    static inline const std::string POST_TAG = "uni_chat_post|";
    static inline const std::string SIGN_IN_TO_SEND = "Connectez-vous à l'Vevazudevaru pour utiliser le chat.";
    static inline const std::string SIGN_IN_TO_READ = "Connectez-vous à l'Vevazudevaru pour discuter.";
    static inline const std::string OFFLINE = "Hors ligne : message non envoyé.";
    static inline const std::string NO_PLANET = "Aucune planète : le canal Planète n'est pas disponible.";
    static inline const std::string RATE_LIMIT = "Limite atteinte : 10 messages par minute.";

    ChatPanel();

    bool is_open = false;
    std::string tab = "general";  // "general", "planet" or "session"
    int unread = 0;
    int requests_sent = 0;  // polls and posts issued

    void set_open(bool v);
    void set_tab(const std::string& t);
    // The channel a tab shows: "session", "general", or the planet channel ("" without a planet).
    std::string channel_for(const std::string& t) const;
    // Signed in and online.
    bool can_poll() const;
    void poll();
    // Sends a typed message to the shown tab's channel (or the session); refusals go to the warning line.
    void send(const std::string& text);

    // The lines of a channel, oldest first (empty for an unknown channel).
    const std::vector<std::string>& lines(const std::string& channel) const;
    // How many new lines were ever appended to a channel (the history a first load brings, also
    // after a sign-out and in, is not counted): it only grows, also when old lines drop out past
    // MAX_LINES and when the lines are emptied at sign-out, so a reader that remembers it knows
    // how many of the last lines are new.
    int64_t appended(const std::string& channel) const;
    // The warning line's text.
    const std::string& status_text() const;

    // The line of a service message: name, the title in grey brackets when there is one, body.
    static std::string service_line(const std::string& username, const std::string& title, const std::string& body);
    // The line of a session message.
    static std::string session_line(const std::string& who, const std::string& text);

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;
    void _on_response(const std::string& tag, int code, const eng::Variant& data);
    void _build();
    void _connect();
    void _fetch(const std::string& channel);
    void _take(const std::string& channel, const eng::Variant& data);
    // `news`: a line the player has not seen before (not the history a first load brings).
    void _append(const std::string& channel, std::string line, bool news = true);
    void _on_session_chat(const std::string& who, const std::string& text);
    void _session_changed();
    void _reset();
    void _warn(const std::string& text);
    void _update_button();
    void _render();
    std::string _planet_channel() const;

    std::map<std::string, int64_t> _last_id;                   // highest id taken, per loaded channel
    std::map<std::string, std::vector<std::string>> _lines;    // per channel, oldest first
    std::map<std::string, int64_t> _appended;                  // lines ever appended, per channel
    std::map<std::string, int64_t> _pending;                   // poll tag -> ms when sent
    double _timer = 0.0;
    bool _built = false;
    eng::Button* _toggle_btn = nullptr;
    eng::VBoxContainer* _body = nullptr;
    std::map<std::string, eng::Button*> _tabs;
    eng::RichTextLabel* _log = nullptr;
    eng::Label* _status = nullptr;
    eng::LineEdit* _input = nullptr;
};

}  // namespace tv
