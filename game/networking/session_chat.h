#pragma once
// SessionChat: what the chats (the HUD's chat panel and the overlay chat) ask of the multiplayer
// session: whether one runs, sending a line, running a slash command, the local player's name,
// and the lines and answers that come back. The multiplayer service derives from it and installs
// itself; while none is installed, `get()` gives this base, which has no session: it sends
// nothing and answers the commands that work alone ("/help", "/base") and refuses the others.
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/math/color.h"

namespace tv {

class SessionChat {
public:
    static inline const std::string CMD_HELP =
        "Commandes : /tp <joueur> (demande), /tpaccept, /tpdeny, /msg <joueur> <texte>, /list, /base, /help";
    static inline const std::string SESSION_ONLY = "Commande disponible en session multijoueur seulement.";
    static inline const std::string BACK_HOME = "Retour à la base.";
    static constexpr int MAX_CHARS = 300;
    // Colours of the command answers.
    static inline const eng::Color GOLD{1.0f, 0.85f, 0.3f};
    static inline const eng::Color ORANGE{1.0f, 0.6f, 0.3f};
    static inline const eng::Color GREEN{0.4f, 1.0f, 0.5f};
    static inline const eng::Color VIOLET{0.8f, 0.6f, 1.0f};

    virtual ~SessionChat();
    // The installed session service, else the base without a session.
    static SessionChat& get();
    // Makes s the one `get` gives (null: back to the base). The service uninstalls itself when it goes.
    static void install(SessionChat* s);

    // A multiplayer session is open.
    virtual bool in_session() const { return false; }
    // Sends a line to the session; its echo comes back as chat_received.
    virtual void send_chat(const std::string& text) { (void)text; }
    // The account's user name, else "Joueur".
    virtual std::string my_name() const;
    // Runs a slash command; every answer comes as system_message. "/help" (or "/" alone) and
    // "/base" work everywhere; any other command outside a session is refused, and inside one
    // goes to session_command.
    void run_command(const std::string& text);

    // The command word (lower case, "" for none) and its arguments of a typed line.
    struct Command {
        std::string word;
        std::vector<std::string> args;
    };
    static Command parse(const std::string& text);

    eng::Signal<std::string, std::string> chat_received;  // (user name, text), "Système" for the session's own lines
    eng::Signal<std::string, eng::Color> system_message;  // an answer for the local player only
    eng::Signal<> session_started;
    eng::Signal<> session_ended;

protected:
    // A command of a running session (the host executes it for the player who typed it).
    virtual void session_command(const std::string& text) { (void)text; }
};

}  // namespace tv
