#pragma once
// The HUD's chats on a planet scene: the chat panel and the overlay chat as the HUD builds them,
// a web client that can be put signed in and online while sending nothing (its queue is read
// instead), canned poll replies, and a stand-in multiplayer session.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "game/diagnostics/access_key.h"
#include "game/networking/session_chat.h"
#include "game/ui/chat_panel.h"
#include "game/ui/mc_chat.h"
#include "game/universe/universe_manager.h"
#include "tests/game/ui/hud_fixture.h"

namespace tvtest {

// A session that records what the chats send and can start and end.
class FakeSession : public tv::SessionChat {
public:
    FakeSession() { install(this); }
    ~FakeSession() override { install(nullptr); }
    bool in_session() const override { return active; }
    void send_chat(const std::string& text) override { sent.push_back(text); }
    std::string my_name() const override { return "hôte"; }
    void start() {
        active = true;
        session_started.emit();
    }
    void end() {
        active = false;
        session_ended.emit();
    }
    bool active = false;
    std::vector<std::string> sent;
};

inline eng::Variant message(int64_t id, const std::string& body, eng::Variant title = nullptr,
                            const std::string& user = "sylvane") {
    return {{"id", id}, {"username", user}, {"title", std::move(title)}, {"body", body}};
}

class ChatScene : public HudScene {
public:
    ChatScene() : HudScene(false) { universe->planet_id = 0; }

    tv::ChatPanel& panel() { return *hud().chat.get(); }
    tv::McChat& overlay() { return *hud().mc_chat.get(); }

    // Signed in and online, with every request kept in the queue.
    void sign_in() {
        net().token = "jeton-du-test";
        net().status = tv::NetworkManager::ONLINE;
        net().hold_sending = true;
    }
    void clear_requests() {
        tv::AccessKey::_queue(net()).clear();
        tv::AccessKey::_pending(panel()).clear();
    }
    // "GET chat/general?after_id=0"-style lines of the queued requests.
    std::vector<std::string> requests() {
        std::vector<std::string> out;
        for (const auto& q : tv::AccessKey::_queue(net()))
            out.push_back(eng::get_string(q.item, "method") + " " + eng::get_string(q.item, "path"));
        return out;
    }
    void poll_reply(const std::string& channel, std::vector<eng::Variant> messages, int code = 200) {
        eng::Variant list = eng::Variant::array();
        for (auto& m : messages) list.push_back(std::move(m));
        tv::AccessKey::_on_response(panel(), tv::ChatPanel::GET_TAG + channel, code, eng::Variant{{"data", list}});
    }
    // Typed characters, as the window sends them after a key press.
    void type(const std::string& text) {
        eng::InputEvent ev;
        ev.type = eng::InputEvent::Type::Text;
        ev.text = text;
        tree.dispatch_input(ev);
    }
    std::string general_text() { return eng::text::join(panel().lines("general"), "\n"); }

    std::unique_ptr<tv::UniverseManager> universe = std::make_unique<tv::UniverseManager>();
};

}  // namespace tvtest
