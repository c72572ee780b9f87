// The chat group: the HUD's chat panel offline and with canned replies handed straight to its
// reply handler: no poll and a clear error while signed out, the unread count, duplicates dropped
// by id, the count reset on opening, and the rate-limit message. No request reaches the service.
#include "engine/core/scene_tree.h"
#include "engine/core/text.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/networking/network_manager.h"
#include "game/ui/chat_panel.h"

namespace tv {

namespace {

eng::Variant reply_of(eng::Variant message) { return eng::Variant{{"data", eng::Variant::array({message})}}; }

// The last chat panel of the running scene tree, or null.
ChatPanel* find_chat_panel(eng::SceneTree* tree) {
    ChatPanel* found = nullptr;
    if (tree)
        tree->root()->walk([&found](eng::Node* n) {
            if (auto* p = dynamic_cast<ChatPanel*>(n)) found = p;
        });
    return found;
}

}  // namespace

eng::Task<void> run_chat_group(SelfTest& t) {
    SelfTest::print_line("--- chat ---");
    ChatPanel* panel = find_chat_panel(t.tree());
    t.check(panel != nullptr, "chat : panneau présent dans la scène");
    if (!panel) co_return;
    panel->requests_sent = 0;
    panel->unread = 0;
    AccessKey::_last_id(*panel).clear();
    AccessKey::_lines(*panel).clear();
    AccessKey::_pending(*panel).clear();

    t.check(!panel->is_open, "chat : replié par défaut");

    auto* nm = NetworkManager::get();
    std::string kept_token = nm ? nm->token : "";
    if (nm) nm->token = "";
    panel->poll();
    t.check(panel->requests_sent == 0, "chat : aucune requête hors connexion");
    panel->send("bonjour");
    t.check(!panel->status_text().empty(), "chat : erreur claire hors connexion (" + panel->status_text() + ")");
    if (nm) nm->token = kept_token;

    const std::string get = ChatPanel::GET_TAG + "general";
    AccessKey::_on_response(*panel, get, 200, reply_of({{"id", 1}, {"username", "a"}, {"title", nullptr}, {"body", "x [b]"}}));
    AccessKey::_on_response(*panel, get, 200, reply_of({{"id", 2}, {"username", "b"}, {"title", "Pionnier"}, {"body", "y"}}));
    t.check(panel->unread == 1, "chat : premier chargement sans non-lu, message suivant compté (1)");
    AccessKey::_on_response(*panel, get, 200, reply_of({{"id", 2}, {"username", "b"}, {"title", ""}, {"body", "doublon"}}));
    t.check(panel->unread == 1, "chat : doublon d'id ignoré");
    panel->set_open(true);
    const std::string general = eng::text::join(panel->lines("general"), "\n");
    t.check(panel->unread == 0 && general.find("Pionnier") != std::string::npos,
            "chat : ouverture remet les non-lus à 0, titre affiché");
    AccessKey::_on_response(*panel, ChatPanel::POST_TAG + "general", 429, eng::Variant::object());
    t.check(panel->status_text().find("Limite") != std::string::npos, "chat : limite de débit signalée (429)");
    panel->set_open(false);
}

}  // namespace tv
