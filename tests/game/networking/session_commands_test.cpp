// The slash commands of a hosted session: parsing and answers in their colours, name matching,
// private messages, and teleport requests (replaced, timed out, denied, accepted, refused inside
// an interior), typed on the host or sent by scripted clients.
#include <gtest/gtest.h>

#include "engine/scene/node3d.h"
#include "tests/game/networking/session_world.h"

namespace nettest {
namespace {

using tv::SessionChat;

// Sends slash commands through the host's run_command or a scripted peer's _srv_cmd, then compares
// the system lines, their colours and where players end up. CommandWorld gathers the host's
// answers from the system_message signal, while a peer's answers are read from its last _cli_sys
// call. A command run on the host has its answer by the time run_command returns. One sent by a
// peer crosses the link, so pump has to run before anything is read. Tests that need peers start
// the session first, then greet them, then send commands.
struct Line {
    std::string text;
    eng::Color col;
};

// A host "Joueur" whose greeted peers are named after their tokens.
class CommandWorld : public SessionWorld {
public:
    // The verifier admits any token and returns it as the username, so verified_peer("Bob") yields
    // a player called exactly Bob. The scene_player hook hands out body, the node whose position
    // tells the tests whether the host was teleported.
    CommandWorld() {
        mm->system_message.connect([this](std::string text, eng::Color col) { lines.push_back({text, col}); });
        mm->verifier = [](const std::string& token) -> eng::Variant { return {{"username", token}, {"user_id", 9}}; };
        body = scene->add_new_child<eng::Node3D>("Player");
        tv::UpwardHooks::get().scene_player = [this] { return body; };
        gm->world = scene;
    }
    // host(false) leaves the constructor's verifier in place. The comma turns attach_world into a
    // true operand, and it is skipped when hosting fails.
    bool start() { return host(false) && (mm->attach_world(scene), true); }
    // With no line yet this gives an empty text, so a comparison fails instead of reading past the
    // vector.
    std::string last() const { return lines.empty() ? "" : lines.back().text; }
    eng::Color last_col() const { return lines.empty() ? eng::Color{} : lines.back().col; }
    // The last system line a scripted peer received.
    static std::string heard(const ScriptedPeer& p) {
        // The call's arguments form an array whose first entry is the text. Anything else reads as
        // empty, which lets heard_line poll before the first line has come.
        const eng::Variant v = p.last("_cli_sys");
        return v.is_array() && !v.empty() ? v[0].get<std::string>() : "";
    }
    bool heard_line(ScriptedPeer& p, const std::string& text) {
        // Only the newest line is compared, so a text the peer already holds matches at once.
        // Where the same answer is expected again, the tests count _cli_sys calls instead.
        return pump([&] { return heard(p) == text; });
    }

    // Oldest first and never cleared, so the tests index from the end.
    std::vector<Line> lines;
    // Owned by the scene. It stays at the origin unless a teleport moves it.
    eng::Node3D* body = nullptr;
};

bool same(const eng::Color& a, const eng::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class CommandTest : public SessionTest {};

TEST_F(CommandTest, HostCommandsAnswerInTheirWordsAndColours) {
    CommandWorld w;
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.verified_peer("Bob") && w.verified_peer("Bobette"));
    struct Case {
        std::string line, answer;
        eng::Color col;
    };
    // The command word ignores case, while the message keeps its own: "Salut   TOI" only loses its
    // extra spaces. "bob" picks Bob although Bobette begins the same way, and "BOBE" fits Bobette
    // alone. The host is a valid target for /w but not for /tp, which answers as if the name were
    // unknown. The count in /LIST includes the host: 1 + 2 = 3.
    const std::vector<Case> cases = {
        {"  /LIST  ", "Joueurs (3) : Joueur, Bob, Bobette", SessionChat::GOLD},
        {"/tp bob", "Demande envoyée à Bob.", SessionChat::GOLD},
        {"/tpa BOBE", "Demande envoyée à Bobette.", SessionChat::GOLD},
        {"/tp joueur", "Usage : /tp <joueur> (joueur introuvable)", SessionChat::ORANGE},
        {"/tp", "Usage : /tp <joueur> (joueur introuvable)", SessionChat::ORANGE},
        {"/msg Bob", "Usage : /msg <joueur> <texte> (joueur introuvable)", SessionChat::ORANGE},
        {"/msg Zed salut", "Usage : /msg <joueur> <texte> (joueur introuvable)", SessionChat::ORANGE},
        {"/w joueur Salut   TOI", "[vous -> Joueur] Salut TOI", SessionChat::VIOLET},
        {"/tpaccept", "Aucune demande de téléportation en attente.", SessionChat::ORANGE},
        {"/danse", "Commande inconnue. " + SessionChat::CMD_HELP, SessionChat::ORANGE},
        {"/", SessionChat::CMD_HELP, SessionChat::GOLD},
    };
    for (const Case& c : cases) {
        // All cases run in one world, so their lines pile up in this order.
        w.mm->run_command(c.line);
        EXPECT_EQ(w.last(), c.answer) << c.line;
        EXPECT_TRUE(same(w.last_col(), c.col)) << c.line;
    }
    // Writing to oneself gives both lines.
    ASSERT_GE(w.lines.size(), 2u);
    // The three cases after /w add one line each, which puts its two lines at 4 and 5 from the
    // end. A case added after /w shifts this index.
    EXPECT_EQ(w.lines[w.lines.size() - 5].text, "[Joueur -> vous] Salut TOI");
}

TEST_F(CommandTest, NamesMatchWithoutCaseExactFirstThenOneBeginning) {
    CommandWorld w;
    struct Case {
        std::map<int, std::string> roster;
        std::string name;
        int found;
    };
    // An exact name wins over a longer one, giving 1. Two beginnings without an exact match are
    // ambiguous and give 0, as does no match at all.
    for (const Case& c : {Case{{{1, "Bob"}, {2, "Bobette"}}, "bob", 1}, Case{{{1, "Bobette"}, {2, "Bobby"}}, "bob", 0},
                          Case{{{1, "Bobette"}}, "BOB", 1}, Case{{{1, "Bobette"}}, "x", 0}}) {
        // The roster is written directly, as the lookup needs no running session.
        w.mm->players = c.roster;
        EXPECT_EQ(w.mm->find_player(c.name), c.found) << c.name << " among " << c.roster.size();
    }
}

TEST_F(CommandTest, TeleportRequestsReplaceExpireDenyAndAccept) {
    CommandWorld w;
    ASSERT_TRUE(w.start());
    ScriptedPeer* bob = w.ready_peer("Bob");
    ScriptedPeer* eve = w.ready_peer("Eve");
    ASSERT_TRUE(bob && eve);
    // The position offered to a requester is taken from this state and not from body, which is
    // still at the origin: _cli_tp carries (10, 4, 10).
    w.gm->local_player_state->position = {10, 4, 10};
    // Eve asks, Bob asks later and replaces her: the host's accept reaches Bob only.
    eve->call("_srv_cmd", eng::Variant::array({"/tp Joueur"}));
    // The two peers use separate links with no order between them, so Eve's request must be
    // confirmed before Bob sends his.
    ASSERT_TRUE(w.heard_line(*eve, "Demande envoyée à Joueur."));
    bob->call("_srv_cmd", eng::Variant::array({"/TP joueur"}));
    ASSERT_TRUE(w.heard_line(*bob, "Demande envoyée à Joueur."));
    EXPECT_EQ(w.last(), "Bob demande à se téléporter vers vous : /tpaccept ou /tpdeny (60 s)");
    w.mm->run_command("/tpaccept");
    EXPECT_EQ(w.last(), "Téléportation acceptée.");
    ASSERT_TRUE(w.heard_line(*bob, "Téléportation vers Joueur."));
    EXPECT_EQ(bob->last("_cli_tp"), eng::Variant::array({eng::Variant::array({10, 4, 10})}));
    EXPECT_EQ(eve->count("_cli_tp"), 0);
    EXPECT_EQ(w.body->global_position(), eng::Vec3(0, 0, 0));  // the accepting player never moves
    // Spent: a second accept finds nothing. 61 s later a request is gone.
    w.mm->run_command("/tpaccept");
    EXPECT_EQ(w.last(), "Aucune demande de téléportation en attente.");
    eve->call("_srv_cmd", eng::Variant::array({"/tp Joueur"}));
    // Eve's last line already has this text, so the wait is for her second line.
    ASSERT_TRUE(w.pump([&] { return eve->count("_cli_sys") >= 2; }));
    // One second past the 60 s announced in the request line.
    w.advance(61.0);
    w.mm->run_command("/tpaccept");
    EXPECT_EQ(w.last(), "Aucune demande de téléportation en attente.");
    // A denial tells the requester who refused.
    eve->call("_srv_cmd", eng::Variant::array({"/tp Joueur"}));
    ASSERT_TRUE(w.pump([&] { return eve->count("_cli_sys") >= 3; }));
    w.mm->run_command("/tpdeny");
    EXPECT_EQ(w.last(), "Demande refusée.");
    ASSERT_TRUE(w.heard_line(*eve, "Joueur a refusé votre demande."));
    // The host as requester: Bob accepts, the host's player goes beside Bob's avatar.
    bob->call("_srv_state", eng::Variant::array({eng::Variant::array({30, 1, 40}), 0.0, 0.0, false}),
              1, eng::Transfer::Reliable);
    // Bob's position has to reach the host first, because the teleport's destination is worked out
    // from it.
    ASSERT_TRUE(w.pump([&] { return w.mm->player_pos(bob->id()).x == 30.0f; }));
    w.mm->run_command("/tp bob");
    bob->call("_srv_cmd", eng::Variant::array({"/tpaccept"}));
    ASSERT_TRUE(w.pump([&] { return w.last() == "Téléportation vers Bob."; }));
    // The requester lands 2 units off on x and z: (30, 1, 40) becomes (32, 1, 42). A remote
    // requester is sent the bare position.
    EXPECT_EQ(w.body->global_position(), eng::Vec3(32, 1, 42));
}

TEST_F(CommandTest, InsideAnInteriorTheRequesterStaysAndLongLinesAreCut) {
    CommandWorld w;
    ASSERT_TRUE(w.start());
    ScriptedPeer* bob = w.ready_peer("Bob");
    ASSERT_TRUE(bob);
    eng::Node cabin("Cabin");
    tv::UpwardHooks::get().current_interior = [&] { return &cabin; };
    bob->call("_srv_state", eng::Variant::array({eng::Variant::array({30, 1, 40}), 0.0, 0.0, false}));
    ASSERT_TRUE(w.pump([&] { return w.mm->player_pos(bob->id()).x == 30.0f; }));
    w.mm->run_command("/tp bob");
    bob->call("_srv_cmd", eng::Variant::array({"/tpaccept"}));
    ASSERT_TRUE(w.pump([&] { return w.last() == "Téléportation vers Bob."; }));
    // The refusal comes just before the usual teleport line, which is still shown, hence the
    // second line from the end.
    EXPECT_EQ(w.lines[w.lines.size() - 2].text, "Sortez du vaisseau pour être téléporté.");
    EXPECT_EQ(w.body->global_position(), eng::Vec3(0, 0, 0));
    // A client's command is executed on its first 300 characters.
    const std::string head = "/msg Joueur ";
    bob->call("_srv_cmd", eng::Variant::array({head + std::string(400, 'a')}));
    ASSERT_TRUE(w.pump([&] { return w.last().rfind("[Bob -> vous] ", 0) == 0; }));
    // The cut counts the command itself: "/msg Joueur " takes 12 characters, so 288 of the 400
    // letters remain.
    EXPECT_EQ(w.last(), "[Bob -> vous] " + std::string(300 - head.size(), 'a'));
}

TEST_F(CommandTest, WithoutASessionOnlyHelpAndBaseWork) {
    CommandWorld w;
    w.mm->run_command("/list");
    EXPECT_EQ(w.last(), SessionChat::SESSION_ONLY);
    w.mm->run_command("/HELP");
    EXPECT_EQ(w.last(), SessionChat::CMD_HELP);
}

}  // namespace
}  // namespace nettest
