// The overlay chat over the planet scene: its lines, fade and limits, the chat keys through the
// HUD, the history, slash commands, posting through the chat panel with its echo, the mirroring
// of the general channel (past 120 lines, after a sign-out, around a session) and story mode.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "tests/game/ui/chat_fixture.h"

namespace {

using tv::AccessKey;
using tv::McChat;
using tvtest::ChatScene;
using tvtest::message;

// The BBCode texts of the overlay's lines.
std::vector<std::string> bb(const McChat& chat) {
    // Oldest line first, as the overlay keeps them; lines that have faded are included.
    std::vector<std::string> out;
    for (const auto& l : chat.lines()) out.push_back(l.bb);
    return out;
}

int count_of(const std::vector<std::string>& all, const std::string& text) {
    // Whole strings are compared, colour tags included, so a grey echo does not count as the
    // mirrored message.
    return int(std::count(all.begin(), all.end(), text));
}

// The press of a key and the character it types, in one frame, as the window sends them.
void press_typing(ChatScene& s, int scancode, int keycode, const std::string& typed) {
    eng::InputEvent down;
    down.type = eng::InputEvent::Type::Key;
    down.physical = scancode;
    down.keycode = keycode;
    down.pressed = true;
    // The key goes first, so the chat is already open when its character arrives; that is the
    // moment the letter could slip into the input.
    s.tree.dispatch_input(down);
    s.type(typed);
    s.advance(1.0 / 60.0);
}

TEST(McChat, ALineShowsForTenSecondsFadingFromEightAndAHalf) {
    ChatScene s;
    McChat& chat = s.overlay();
    // Read before the line is added, so an age worked out from it is never less than the line's
    // real age.
    const double added = eng::clock::seconds();
    chat.add_line("test");
    ASSERT_EQ(chat.lines().size(), 1u);
    EXPECT_EQ(chat.lines()[0].bb, "[color=#ffffff]test[/color]");
    EXPECT_EQ(chat.rows()->child_count(), 1);
    const struct {
        double age;
        float alpha;
    } fade[] = {{0.0, 1.0f}, {8.5, 1.0f}, {9.25, 0.5f}, {10.0, 0.0f}, {30.0, 0.0f}};
    // Full until 8.5 s, then a straight fall to 0 at 10 s: at 9.25 s, (10 - 9.25) / 1.5 gives 0.5.
    for (const auto& f : fade) EXPECT_FLOAT_EQ(McChat::fade_alpha(f.age), f.alpha) << f.age;
    // In milliseconds, so 9.25 s.
    eng::clock::advance_for_tests(9250);
    s.advance(1.0 / 60.0);
    auto* row = dynamic_cast<eng::Control*>(chat.rows()->child(0));
    ASSERT_NE(row, nullptr);
    // The clock runs on while the frame is drawn: the line is at least 9.25 s old, more on a slow machine.
    const double age = eng::clock::seconds() - added;
    // Bounds are used because the exact age is not known: the line is at least 9.25 s old, hence
    // at most 0.5, and no older than age, hence at least the fade for that. The small margin
    // covers rounding.
    EXPECT_LE(row->modulate().a, 0.5f + 1e-4f);
    EXPECT_GE(row->modulate().a, McChat::fade_alpha(age) - 1e-4f);
    EXPECT_GT(row->modulate().a, 0.0f);
    // Past its time a line is no longer drawn while closed, but shows again when the input opens.
    eng::clock::advance_for_tests(1000);
    chat.add_line("plus tard");
    EXPECT_EQ(chat.rows()->child_count(), 1);
    chat.toggle();
    EXPECT_EQ(chat.rows()->child_count(), 2);
    // Opening the input lifts the fade as well: the old line comes back at full strength.
    EXPECT_FLOAT_EQ(dynamic_cast<eng::Control*>(chat.rows()->child(0))->modulate().a, 1.0f);
}

TEST(McChat, KeepsAHundredLinesAndShowsTenClosedTwentyOpen) {
    ChatScene s;
    McChat& chat = s.overlay();
    for (int i = 1; i <= 12; ++i) chat.add_line("ligne " + std::to_string(i));
    EXPECT_EQ(chat.rows()->child_count(), 10);
    chat.toggle();
    EXPECT_EQ(chat.rows()->child_count(), 12);
    // This makes 101 lines in all, one more than is kept, so "ligne 1" drops out and "ligne 2"
    // becomes the oldest.
    for (int i = 13; i <= 101; ++i) chat.add_line("ligne " + std::to_string(i));
    ASSERT_EQ(chat.lines().size(), 100u);
    EXPECT_EQ(chat.lines().front().bb, "[color=#ffffff]ligne 2[/color]");
    EXPECT_EQ(chat.rows()->child_count(), 20);
}

TEST(McChat, TheChatKeysOpenItAndTheOpeningKeyTypesNothing) {
    ChatScene s;
    McChat& chat = s.overlay();
    // T merely opens the chat, so its own character must be swallowed, while what is typed
    // afterwards goes in.
    press_typing(s, SDL_SCANCODE_T, SDLK_t, "t");
    ASSERT_TRUE(chat.open);
    EXPECT_TRUE(chat.input_line()->visible());
    EXPECT_TRUE(chat.input_line()->has_focus());
    EXPECT_EQ(chat.input_line()->text(), "");
    s.type("salut");
    EXPECT_EQ(chat.input_line()->text(), "salut");
    s.press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    EXPECT_FALSE(chat.open);
    EXPECT_FALSE(chat.input_line()->visible());
    // If typing stayed on after closing, the game would go on treating the keyboard as taken by
    // the chat.
    EXPECT_FALSE(s.gm->is_typing());
    EXPECT_FALSE(s.hud().pause_active) << "Escape closed the chat and went no further";
    press_typing(s, SDL_SCANCODE_KP_DIVIDE, SDLK_SLASH, "/");
    EXPECT_TRUE(chat.open);
    // The slash key differs from T: it starts a command, so exactly one slash is in the line with
    // the caret behind it, not two from the key and its character.
    EXPECT_EQ(chat.input_line()->text(), "/");
    EXPECT_EQ(chat.input_line()->caret_column(), 1);
}

TEST(McChat, SlashCommandsOutsideASessionAreAnsweredLocallyAndNeverSent) {
    ChatScene s;
    s.sign_in();
    McChat& chat = s.overlay();
    struct Case {
        // Capitals make no difference, as "/LIST" shows, and a lone slash answers like "/help".
        // Gold marks help, orange a refusal.
        std::string typed, answer;
        eng::Color colour;
    };
    const Case cases[] = {
        {"/help", tv::SessionChat::CMD_HELP, tv::SessionChat::GOLD},
        {"/", tv::SessionChat::CMD_HELP, tv::SessionChat::GOLD},
        {"/LIST", tv::SessionChat::SESSION_ONLY, tv::SessionChat::ORANGE},
        {"/tp oren", tv::SessionChat::SESSION_ONLY, tv::SessionChat::ORANGE},
        {"/base", "Aucune base : créez un personnage.", tv::SessionChat::ORANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        chat.toggle(true);
        // Replaces whatever opening the chat may have put in the line.
        chat.input_line()->set_text(c.typed);
        s.press(SDL_SCANCODE_RETURN, SDLK_RETURN);
        s.advance(1.0 / 60.0);
        EXPECT_FALSE(chat.open);
        ASSERT_FALSE(chat.lines().empty());
        // The answer is escaped before it is wrapped in its colour, so brackets in it are shown
        // and not read as tags.
        EXPECT_EQ(chat.lines().back().bb, "[color=" + c.colour.to_hex() + "]" + eng::escape_bbcode(c.answer) + "[/color]");
    }
    EXPECT_EQ(s.panel().requests_sent, 1) << "only the first frame's poll";
    // The trip home answers with its refusal, or with the arrival.
    std::string refusal = "Votre base est ailleurs.";
    // The string is captured by reference, so changing it below changes what the next trip
    // answers.
    tv::UpwardHooks::get().go_home = [&refusal](eng::SceneTree&) -> eng::Task<std::string> { co_return refusal; };
    tv::AccessKey::_submit(chat, "/base");
    // The trip is a task, so its answer is read after a frame has run.
    s.advance(1.0 / 60.0);
    EXPECT_NE(chat.lines().back().bb.find(refusal), std::string::npos);
    // An empty answer means the trip succeeded, and the chat then announces the arrival.
    refusal = "";
    tv::AccessKey::_submit(chat, "/base");
    s.advance(1.0 / 60.0);
    EXPECT_NE(chat.lines().back().bb.find("Retour à la base."), std::string::npos);
}

TEST(McChat, HistoryUpAndDown) {
    ChatScene s;
    McChat& chat = s.overlay();
    // Submitted directly, without opening the input; lines enter the history this way too.
    for (const char* text : {"un", "deux", "trois"}) tv::AccessKey::_submit(chat, text);
    chat.toggle();
    const struct {
        int scancode;
        std::string shown;
    } steps[] = {{SDL_SCANCODE_UP, "trois"},    {SDL_SCANCODE_UP, "deux"},   {SDL_SCANCODE_DOWN, "trois"},
                 {SDL_SCANCODE_DOWN, "trois"},  {SDL_SCANCODE_UP, "deux"},   {SDL_SCANCODE_UP, "un"},
                 {SDL_SCANCODE_UP, "un"}};
    // The walk stops at both ends without wrapping: Down on the newest keeps "trois", and Up on
    // the oldest keeps "un".
    for (const auto& step : steps) {
        s.press(step.scancode);
        EXPECT_EQ(chat.input_line()->text(), step.shown);
        // The caret sits at the end, counted in characters and not in bytes, which differ for
        // accented text.
        EXPECT_EQ(chat.input_line()->caret_column(), int(eng::text::char_count(step.shown)));
    }
    // Closing without sending keeps the place; a new submission starts again from the newest.
    s.press(SDL_SCANCODE_ESCAPE);
    chat.toggle();
    s.press(SDL_SCANCODE_DOWN);
    // The place kept was "un", the oldest, so one step down gives "deux".
    EXPECT_EQ(chat.input_line()->text(), "deux");
    tv::AccessKey::_submit(chat, "quatre");
    chat.toggle();
    s.press(SDL_SCANCODE_UP);
    EXPECT_EQ(chat.input_line()->text(), "quatre");
    EXPECT_EQ(AccessKey::_history(chat).size(), 4u);
}

TEST(McChat, AMessagePostsToGeneralEchoesInGreyAndIsMirroredOnceWhenItComesBack) {
    ChatScene s;
    s.sign_in();
    McChat& chat = s.overlay();
    s.poll_reply("general", {message(1, "déjà là")});
    s.advance(1.0 / 60.0);
    EXPECT_TRUE(chat.lines().empty()) << "the lines held before the first look are not shown";
    // Another tab is chosen so that the switch back to general, made by the submission, can be
    // seen.
    s.panel().tab = "planet";
    // Drops the earlier requests, leaving only the post to compare.
    s.clear_requests();
    tv::AccessKey::_submit(chat, "bonjour");
    EXPECT_EQ(s.panel().tab, "general");
    EXPECT_EQ(s.requests(), std::vector<std::string>{"POST chat/general"});
    ASSERT_EQ(chat.lines().size(), 1u);
    EXPECT_EQ(chat.lines()[0].bb, "[color=" + McChat::ECHO_COLOR.to_hex() + "]<Joueur> bonjour[/color]");
    s.poll_reply("general", {message(2, "bonjour", nullptr, "demo")});
    // The same id arrives twice, as overlapping polls may bring it, and must be mirrored only
    // once. The grey echo is a different string and is not counted.
    s.poll_reply("general", {message(2, "bonjour", nullptr, "demo")});
    s.advance(3.0 / 60.0);
    EXPECT_EQ(count_of(bb(chat), "[color=#7fdcff]demo[/color] : bonjour"), 1);
}

TEST(McChat, MirrorsEachNewLineOncePast120LinesAndAfterASignOut) {
    ChatScene s;
    McChat& chat = s.overlay();
    std::vector<eng::Variant> full;
    for (int id = 1; id <= 120; ++id) full.push_back(message(id, "m" + std::to_string(id)));
    s.poll_reply("general", full);
    s.advance(1.0 / 60.0);
    ASSERT_TRUE(chat.lines().empty());
    // New lines have to keep coming once 120 are held: ids 121 to 124 arrive one by one, then 125
    // and 126 in a single reply.
    for (int id = 121; id <= 124; ++id) {
        s.poll_reply("general", {message(id, "m" + std::to_string(id))});
        s.advance(1.0 / 60.0);
    }
    s.poll_reply("general", {message(125, "m125"), message(126, "m126")});
    s.advance(1.0 / 60.0);
    ASSERT_EQ(chat.lines().size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_NE(chat.lines()[size_t(i)].bb.find(": m" + std::to_string(121 + i)), std::string::npos);
    // Signed out and in again: the first load brings the whole history back, which the overlay
    // has shown already; only what is new after it is mirrored.
    s.net().logged_out.emit();
    s.advance(1.0 / 60.0);
    // The reloaded history now ends at 126, the last line already mirrored, so the count must stay
    // at six.
    full.push_back(message(125, "m125"));
    full.push_back(message(126, "m126"));
    s.poll_reply("general", full);
    s.advance(1.0 / 60.0);
    EXPECT_EQ(chat.lines().size(), 6u);
    s.poll_reply("general", {message(127, "après")});
    s.advance(1.0 / 60.0);
    ASSERT_EQ(chat.lines().size(), 7u);
    EXPECT_NE(chat.lines().back().bb.find(": après"), std::string::npos);
}

TEST(McChat, InASessionLinesGoToTheSessionAndTheGeneralChannelWaits) {
    // Declared before the scene, so it is destroyed after it.
    tvtest::FakeSession session;
    ChatScene s;
    s.sign_in();
    McChat& chat = s.overlay();
    s.poll_reply("general", {message(4, "avant")});  // the channel's history
    s.advance(1.0 / 60.0);
    session.start();
    tv::AccessKey::_submit(chat, "salut");
    EXPECT_EQ(session.sent, std::vector<std::string>{"salut"});
    // Nothing is echoed here, or the line would appear twice once the session returns it.
    EXPECT_TRUE(chat.lines().empty()) << "the session sends the line back";
    session.chat_received.emit("hôte", "salut");
    EXPECT_EQ(bb(chat), std::vector<std::string>{"[color=#ffffff]<hôte> salut[/color]"});
    s.poll_reply("general", {message(5, "pendant")});
    s.advance(1.0 / 60.0);
    // The general message is held back while the session runs; ending the session lets it through,
    // so it is delayed and not lost.
    EXPECT_EQ(chat.lines().size(), 1u);
    session.end();
    s.advance(1.0 / 60.0);
    ASSERT_EQ(chat.lines().size(), 2u);
    EXPECT_NE(chat.lines().back().bb.find(": pendant"), std::string::npos);
    session.system_message.emit("Demande refusée.", tv::SessionChat::GOLD);
    EXPECT_EQ(chat.lines().back().bb, "[color=" + tv::SessionChat::GOLD.to_hex() + "]Demande refusée.[/color]");
}

TEST(McChat, WithoutPanelOrSessionAMessageIsAnsweredOffline) {
    ChatScene s;
    McChat& chat = s.overlay();
    // With neither a panel to post through nor a session, the text has nowhere to go, and the
    // player must be told so.
    chat.panel = nullptr;
    tv::AccessKey::_submit(chat, "bonjour");
    ASSERT_EQ(chat.lines().size(), 1u);
    EXPECT_EQ(chat.lines()[0].bb, "[color=" + McChat::OFFLINE_COLOR.to_hex() + "]Hors ligne : message non envoyé.[/color]");
}

TEST(McChat, StoryModeHasNoOverlayChatAndTheChatKeysDoNothing) {
    // Story mode is switched on in the callback passed to the constructor, as the HUD already
    // exists once the scene is built.
    tvtest::HudScene s(false, {"--tv-fresh", "--tv-no-net"}, [](tvtest::PlanetScene&) {
        if (auto* gm = tv::GameManager::get()) gm->story_mode = true;
    });
    EXPECT_EQ(s.hud().mc_chat.get(), nullptr);
    // The chat panel itself is still there; it is the overlay that story mode goes without.
    EXPECT_NE(s.hud().chat.get(), nullptr);
    // False means nothing took the key, so it neither opens a chat nor gets swallowed.
    EXPECT_FALSE(s.press(SDL_SCANCODE_T, SDLK_t));
}

}  // namespace
