// The chat panel the HUD keeps hidden: which channels it polls, the hold of an unanswered poll,
// what it takes from a reply (order, duplicates, malformed items, the 120-line limit, escaping),
// the unread count, the answers to posts and polls, the session tab and the reset at sign-out.
#include <gtest/gtest.h>

#include "engine/ui/rich_text_label.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/self_test.h"
#include "tests/game/ui/chat_fixture.h"

namespace {

using tv::AccessKey;
using tv::ChatPanel;
using tvtest::ChatScene;
using tvtest::message;

// Folded, general is polled in both cases, and the planet channel joins it when that tab is
// selected on a planet. Unfolded, only the shown tab's channel is asked for; the planet tab with
// planet 0 and the session tab fall back to general.
TEST(ChatPanel, PollsTheChannelsOfItsFoldTabAndPlanet) {
    ChatScene s;
    s.sign_in();
    struct Case {
        bool open;
        std::string tab;
        int planet;
        std::vector<std::string> polled;
    };
    const Case cases[] = {
        {false, "general", 0, {"GET chat/general?after_id=0"}},
        {false, "planet", 7, {"GET chat/general?after_id=0", "GET chat/planet:7?after_id=0"}},
        {true, "planet", 7, {"GET chat/planet:7?after_id=0"}},
        {true, "planet", 0, {"GET chat/general?after_id=0"}},
        {true, "session", 7, {"GET chat/general?after_id=0"}},
        {true, "general", 7, {"GET chat/general?after_id=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab + (c.open ? " open" : " folded") + " planet " + std::to_string(c.planet));
        s.universe->planet_id = c.planet;
        s.panel().set_open(c.open);
        s.panel().tab = c.tab;
        // This empties the pending holds as well as the queue. The case before left its polls
        // unanswered, so without it general would still be held and missing from this case's list.
        s.clear_requests();
        s.panel().poll();
        EXPECT_EQ(s.requests(), c.polled);
    }
    // A poll asks only for what follows the highest id taken.
    s.universe->planet_id = 0;
    s.poll_reply("general", {message(41, "a"), message(42, "b")});
    s.clear_requests();
    s.panel().poll();
    EXPECT_EQ(s.requests(), std::vector<std::string>{"GET chat/general?after_id=42"});
}

TEST(ChatPanel, TheFrameLoopPollsEvery15SecondsFoldedAnd3Unfolded) {
    ChatScene s;
    s.sign_in();
    s.advance(1.0 / 60.0);
    EXPECT_EQ(s.panel().requests_sent, 1) << "the first frame polls";
    // The answer has to come before the wait: left unanswered, this poll would hold general for 20
    // seconds and the one due after 15 would not be sent.
    s.poll_reply("general", {});
    // 14.5 s stays under the folded period of 15 s; the extra second below brings the total to
    // 15.5 s and passes it.
    s.advance(14.5);
    EXPECT_EQ(s.panel().requests_sent, 1);
    s.advance(1.0);
    EXPECT_EQ(s.panel().requests_sent, 2);
    s.poll_reply("general", {});
    s.panel().set_open(true);
    s.advance(1.0 / 60.0);
    EXPECT_EQ(s.panel().requests_sent, 3) << "unfolding polls at once";
    s.poll_reply("general", {});
    // Just over the unfolded period of 3 s, counted from the poll that unfolding set off.
    s.advance(3.1);
    EXPECT_EQ(s.panel().requests_sent, 4);
}

TEST(ChatPanel, AnUnansweredPollHoldsItsChannelFor20Seconds) {
    ChatScene s;
    s.sign_in();
    // The clock runs on while the test works (on a loaded machine a good part of a second), so each
    // step moves it to a time counted from before or after the first poll.
    const int64_t before_poll = eng::clock::ticks_msec();
    s.panel().poll();
    const int64_t after_poll = eng::clock::ticks_msec();
    // The hold has only begun, so this second call sends nothing and the count stays at 1.
    s.panel().poll();
    EXPECT_EQ(s.panel().requests_sent, 1);
    // Subtracting the current time turns a target time into a step. The target counts from before
    // the first poll, so at most 19.9 s of its hold have passed here, which leaves 100 ms for the
    // time the calls themselves take.
    eng::clock::advance_for_tests(before_poll + 19900 - eng::clock::ticks_msec());
    s.panel().poll();
    EXPECT_EQ(s.panel().requests_sent, 1);
    // Counted from after the first poll this time, so at least 20 s have passed since it,
    // whichever instant inside the call was recorded.
    eng::clock::advance_for_tests(after_poll + 20000 - eng::clock::ticks_msec());
    s.panel().poll();
    EXPECT_EQ(s.panel().requests_sent, 2);
    // An answer, of any status, frees the channel at once.
    s.poll_reply("general", {}, 500);
    s.panel().poll();
    EXPECT_EQ(s.panel().requests_sent, 3);
}

TEST(ChatPanel, SignedOutOfflineOrWithoutPlanetNothingIsSentAndTheWarningSaysWhy) {
    ChatScene s;
    struct Case {
        bool signed_in, online;
        std::string tab;
        std::string warning;
    };
    const Case cases[] = {
        {false, false, "general", ChatPanel::SIGN_IN_TO_SEND},
        {true, false, "general", ChatPanel::OFFLINE},
        {true, true, "planet", ChatPanel::NO_PLANET},
    };
    auto& input = *AccessKey::_input(s.panel());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        s.net().token = c.signed_in ? "jeton" : "";
        s.net().status = c.online ? tv::NetworkManager::ONLINE : tv::NetworkManager::OFFLINE;
        s.net().hold_sending = true;
        s.panel().tab = c.tab;
        s.panel().poll();
        input.set_text("bonjour");
        s.panel().send(input.text());
        EXPECT_EQ(s.panel().status_text(), c.warning);
        EXPECT_EQ(input.text(), "bonjour") << "a refused message stays in the input";
        // The counter runs on through the cases as 0, 0, 1. The single request of the last case is
        // its poll of general; the message for the planet tab goes nowhere because planet_id is 0.
        EXPECT_EQ(s.panel().requests_sent, (c.signed_in && c.online) ? 1 : 0);
    }
}

TEST(ChatPanel, AFirstLoadCountsNothingAndLaterMessagesCountWhileFolded) {
    ChatScene s;
    // The first reply for a channel is taken as its history, so message 1 is listed but not
    // counted as unread.
    s.poll_reply("general", {message(1, "x [b]")});
    EXPECT_EQ(s.panel().unread, 0);
    s.poll_reply("general", {message(2, "y", "Pionnier", "b")});
    EXPECT_EQ(s.panel().unread, 1);
    // Id 2 is not above the highest id already taken, so the item is dropped even though its text
    // differs: no new line, no unread, and the first text stays.
    s.poll_reply("general", {message(2, "doublon", "", "b")});
    EXPECT_EQ(s.panel().unread, 1);
    EXPECT_EQ(s.panel().lines("general").size(), 2u);
    EXPECT_EQ(s.general_text().find("doublon"), std::string::npos);
    s.panel().set_open(true);
    EXPECT_EQ(s.panel().unread, 0);
    EXPECT_EQ(s.panel().lines("general")[1], "[color=#7fdcff]b[/color] [color=#888](Pionnier)[/color] : y");
    // An empty first load marks the channel as loaded too.
    s.poll_reply("planet:3", {});
    // at() throws when the channel has no entry, so this checks that the entry exists, not only
    // that it is 0.
    EXPECT_EQ(AccessKey::_last_id(s.panel()).at("planet:3"), 0);
}

TEST(ChatPanel, TakesAReplyInIdOrderAndSkipsMalformedItems) {
    ChatScene s;
    eng::Variant odd_fields = {{"id", 2}, {"username", 5}, {"title", 7}, {"body", nullptr}};
    // Of these eight items four are kept: ids 3, 1, 2 and 4.0, shown as 1, 2, 3, 4. The string
    // "4", the fraction 2.5, the item without an id and the bare string are skipped; a real number
    // with a whole value is a valid id.
    s.poll_reply("general", {message(3, "trois"), {{"id", "4"}, {"body", "texte"}}, {{"id", 2.5}, {"body", "demi"}},
                             {{"body", "sans id"}}, message(1, "un"), eng::Variant("pas un objet"), odd_fields,
                             {{"id", 4.0}, {"username", "réel"}, {"body", "quatre"}}});
    const auto& lines = s.panel().lines("general");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(": un"), std::string::npos);
    // Wrong field types do not drop a message with a valid id: the numeric name becomes "?", the
    // numeric title is left out and the null body is shown empty.
    EXPECT_EQ(lines[1], "[color=#7fdcff]?[/color] : ");
    EXPECT_NE(lines[2].find(": trois"), std::string::npos);
    EXPECT_NE(lines[3].find(": quatre"), std::string::npos);
    EXPECT_EQ(AccessKey::_last_id(s.panel()).at("general"), 4);
    // Replies that are not lists change nothing.
    tv::AccessKey::_on_response(s.panel(), ChatPanel::GET_TAG + "general", 200, eng::Variant{{"data", {{"id", 9}}}});
    tv::AccessKey::_on_response(s.panel(), ChatPanel::GET_TAG + "general", 200, eng::Variant("texte"));
    EXPECT_EQ(s.panel().lines("general").size(), 4u);
}

TEST(ChatPanel, KeepsTheLast120LinesOfAChannel) {
    ChatScene s;
    std::vector<eng::Variant> many;
    for (int id = 1; id <= 130; ++id) many.push_back(message(id, "m" + std::to_string(id)));
    s.poll_reply("general", many);
    const auto& lines = s.panel().lines("general");
    ASSERT_EQ(lines.size(), 120u);
    // 130 messages less the 120 kept drops m1 to m10, so m11 is now the oldest.
    EXPECT_NE(lines.front().find(": m11"), std::string::npos);
    EXPECT_NE(lines.back().find(": m130"), std::string::npos);
    EXPECT_EQ(AccessKey::_last_id(s.panel()).at("general"), 130);
    // The first load is the channel's history: only what comes after it counts as new.
    EXPECT_EQ(s.panel().appended("general"), 0);
    s.poll_reply("general", {message(131, "m131")});
    // lines is a reference into the panel, so it already shows the list after message 131: one
    // line came in and the oldest went out.
    EXPECT_EQ(lines.size(), 120u);
    // With the list full its size no longer tells that a line arrived, so appended() has to count
    // arrivals on its own.
    EXPECT_EQ(s.panel().appended("general"), 1);
}

TEST(ChatPanel, UserTextNeverOpensAMarkupTag) {
    ChatScene s;
    s.poll_reply("general", {message(1, "[b]gras[/b] [color=red]", "[i]titre", "[u]nom")});
    const std::string line = s.panel().lines("general")[0];
    EXPECT_EQ(line.find("[b]"), std::string::npos);
    // Each "[" of the user's text is written as the tag [lb], which the parser turns back into a
    // plain bracket; "[b]" becomes "[lb]b]". The name and the title need it as much as the body.
    EXPECT_NE(line.find("[lb]b]gras[lb]/b]"), std::string::npos);
    std::string shown;
    // Joining the parsed spans gives the text a reader sees, where the brackets must be back as
    // typed and the colour tags of the panel gone.
    for (const auto& span : eng::parse_bbcode(line)) shown += span.text;
    EXPECT_EQ(shown, "[u]nom ([i]titre) : [b]gras[/b] [color=red]");
}

TEST(ChatPanel, AnswersToPostsAndPollsSetTheWarningLine) {
    ChatScene s;
    struct Case {
        std::string tag;
        int code;
        std::string warning;
    };
    // The order of the rows matters: all run on one panel, so each starts with the warning the row
    // before left. The 200 and 201 rows prove that a success clears it, and the 401 row keeps the
    // text set by 404.
    const Case cases[] = {
        {ChatPanel::POST_TAG, 429, ChatPanel::RATE_LIMIT},
        {ChatPanel::POST_TAG, 200, ""},
        {ChatPanel::POST_TAG, 403, "Envoi refusé (compte banni ou canal inaccessible)."},
        {ChatPanel::POST_TAG, 201, ""},
        {ChatPanel::POST_TAG, 422, "Message refusé (vide ou trop long)."},
        {ChatPanel::POST_TAG, 500, "Erreur d'envoi (500)."},
        {ChatPanel::GET_TAG, 429, "Trop de requêtes, patientez un instant."},
        {ChatPanel::GET_TAG, 200, ""},
        {ChatPanel::GET_TAG, 404, "Ce canal n'est pas accessible."},
        {ChatPanel::GET_TAG, 401, "Ce canal n'est pas accessible."},  // ignored: the warning stays
        {ChatPanel::GET_TAG, 403, "Ce canal n'est pas accessible."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag + std::to_string(c.code));
        // Any value other than 0 works here; it makes the reset by an accepted post visible.
        AccessKey::_timer(s.panel()) = 9.0;
        tv::AccessKey::_on_response(s.panel(), c.tag + "general", c.code, eng::Variant{{"data", eng::Variant::array()}});
        EXPECT_EQ(s.panel().status_text(), c.warning);
        if (c.tag == ChatPanel::POST_TAG && c.code < 300) {
            EXPECT_EQ(AccessKey::_timer(s.panel()), 0.0) << "an accepted post polls on the next frame";
        }
    }
}

TEST(ChatPanel, ASessionShowsItsTabAndItsLinesLastOnlyWhileItRuns) {
    // Declared before the scene so that it is installed when the HUD is built and, as locals are
    // destroyed in reverse order, is still there when the HUD goes.
    tvtest::FakeSession session;
    ChatScene s;
    s.sign_in();
    eng::Button* tab = tv::SelfTest::_find_tab(&s.panel(), "session");
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->visible());
    // Starting from general makes both moves visible: to the session tab on start, and back to
    // general at the end.
    s.panel().set_tab("general");
    session.start();
    EXPECT_TRUE(tab->visible());
    EXPECT_EQ(s.panel().tab, "session");
    session.chat_received.emit("Système", "oren a rejoint la session.");
    EXPECT_EQ(s.panel().lines("session"), std::vector<std::string>{
                                              "[color=#7fdcff]Système[/color] : oren a rejoint la session."});
    // The session tab is the selected one, yet the line counts as unread because the panel is
    // folded.
    EXPECT_EQ(s.panel().unread, 1) << "folded";
    s.panel().send("  salut  ");
    EXPECT_EQ(session.sent, std::vector<std::string>{"salut"});
    // A message on the session tab goes to the session, trimmed, and leaves nothing in the web
    // client's queue.
    EXPECT_TRUE(s.requests().empty());
    session.end();
    EXPECT_FALSE(tab->visible());
    EXPECT_TRUE(s.panel().lines("session").empty());
    EXPECT_EQ(s.panel().tab, "general");
}

TEST(ChatPanel, SigningOutEmptiesEveryChannelAndTheNextPollIsAFirstLoad) {
    ChatScene s;
    s.sign_in();
    s.poll_reply("general", {message(1, "a")});
    s.poll_reply("general", {message(2, "b")});
    ASSERT_EQ(s.panel().unread, 1);
    // Only the signal is emitted; token and status stay as sign_in() set them, so the poll below
    // may still send.
    s.net().logged_out.emit();
    EXPECT_TRUE(s.panel().lines("general").empty());
    EXPECT_EQ(s.panel().unread, 0);
    s.clear_requests();
    s.panel().poll();
    EXPECT_EQ(s.requests(), std::vector<std::string>{"GET chat/general?after_id=0"});
    // Ids 1 and 2 were taken before the sign-out. They arrive again as history, so unread stays 0
    // where a kept loaded mark would have counted them.
    s.poll_reply("general", {message(1, "a"), message(2, "b")});
    EXPECT_EQ(s.panel().unread, 0);
}

TEST(ChatPanel, AMessageIsCutAt500CharactersOnACharacterBoundary) {
    ChatScene s;
    s.sign_in();
    std::string typed;
    // "é" takes two bytes in UTF-8, so this is 600 characters in 1200 bytes. The cut counts
    // characters: 500 of them remain, in 1000 bytes, where a cut at 500 bytes would leave only
    // 250.
    for (int i = 0; i < 600; ++i) typed += "é";
    s.panel().send(typed);
    ASSERT_EQ(tv::AccessKey::_queue(s.net()).size(), 1u);
    std::string sent = eng::get_string(tv::AccessKey::_queue(s.net())[0].item["body"], "body");
    EXPECT_EQ(eng::text::char_count(sent), 500u);
    EXPECT_EQ(sent.size(), 1000u);
}

}  // namespace
