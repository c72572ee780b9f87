/*
 * Parses slash commands and either answers them or hands them to the running session. run_command
 * handles help and the trip home itself, refuses other words outside a session, and otherwise
 * passes the whole typed line to session_command. The trip home runs as a coroutine, so its answer
 * arrives later through system_message.
 */
#include "game/networking/session_chat.h"

#include "engine/core/text.h"
#include "engine/core/variant.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/networking/network_manager.h"

namespace tv {

namespace {

SessionChat* g_installed = nullptr;
// The answer of the trip home when no character (and so no claim) exists.
const std::string NO_BASE = "Aucune base : créez un personnage.";

// The trip home answers when it has arrived or been refused.
eng::Task<void> go_home_and_answer(eng::Ref<eng::Node> owner) {
    const UpwardHooks& hooks = UpwardHooks::get();
    eng::Node* node = owner.get();
    std::string refusal = NO_BASE;
    if (hooks.go_home && node && node->tree()) refusal = co_await hooks.go_home(*node->tree());
    // Looked up after the wait: the installed service may have changed during the trip, and a
    // reference taken earlier could dangle.
    SessionChat& chat = SessionChat::get();
    if (refusal.empty())
        chat.system_message.emit(SessionChat::BACK_HOME, SessionChat::GREEN);
    else
        chat.system_message.emit(refusal, SessionChat::ORANGE);
}

}  // namespace

SessionChat::~SessionChat() {
    // The test leaves another installed service in place when this one is destroyed.
    if (g_installed == this) g_installed = nullptr;
}

SessionChat& SessionChat::get() {
    static SessionChat alone;
    return g_installed ? *g_installed : alone;
}

void SessionChat::install(SessionChat* s) { g_installed = s; }

std::string SessionChat::my_name() const {
    auto* nm = NetworkManager::get();
    std::string name = nm ? eng::get_string(nm->user, "username") : "";
    return name.empty() ? "Joueur" : name;
}

SessionChat::Command SessionChat::parse(const std::string& text) {
    std::string line = eng::text::trim(text);
    // The first character goes whatever it is, normally the slash. "/MSG Bob salut" gives the word
    // "msg" and the arguments "Bob" and "salut"; "/" alone leaves the word empty, which
    // run_command treats as help.
    if (!line.empty()) line.erase(0, 1);
    Command c;
    for (std::string& piece : eng::text::split(line, " ", false)) {
        if (c.word.empty() && c.args.empty())
            c.word = eng::text::to_lower(piece);
        else
            c.args.push_back(std::move(piece));
    }
    return c;
}

void SessionChat::run_command(const std::string& text) {
    const std::string word = parse(text).word;
    if (word == "help" || word.empty()) {
        system_message.emit(CMD_HELP, GOLD);
    } else if (word == "base") {
        auto* gm = GameManager::get();
        if (!gm) return system_message.emit(NO_BASE, ORANGE);
        static_cast<eng::Node*>(gm)->start(go_home_and_answer(eng::Ref<eng::Node>(gm)));
    } else if (!in_session()) {
        system_message.emit(SESSION_ONLY, ORANGE);
    } else {
        session_command(text);
    }
}

}  // namespace tv
