// The play journeys' step files: words, quotes, environment values, and the lines refused.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/diagnostics/play_steps.h"

namespace tv {
namespace {

// A variable is replaced inside a word and its value is not split again: "Élodie 12" stays one
// word even without quotes. An unset variable becomes nothing, which leaves both spaces around it,
// and a dollar sign with no name after it is kept. Empty quotes still make a word.
TEST(PlaySteps, SplitsWordsWithQuotesAndEnvironment) {
    setenv("TV_PLAY_TEST_NAME", "Élodie 12", 1);
    struct Case {
        std::string line;
        std::vector<std::string> words;
    } cases[] = {
        {"click Jouer", {"click", "Jouer"}},
        {"click \"Menu principal\"", {"click", "Menu principal"}},
        {"  wheel   -3  ", {"wheel", "-3"}},
        {"type \"$TV_PLAY_TEST_NAME\"", {"type", "Élodie 12"}},
        {"type $TV_PLAY_TEST_NAME", {"type", "Élodie 12"}},
        {"type \"a $TV_PLAY_TEST_UNSET b\"", {"type", "a  b"}},
        {"type \"$ 5\"", {"type", "$ 5"}},
        {"see \"\"", {"see", ""}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto words = split_play_words(c.line, &error);
        ASSERT_TRUE(words) << c.line << ": " << error;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

TEST(PlaySteps, ReadsMarksAndSkipsComments) {
    std::string error;
    auto steps = parse_play_steps("# a journey\n\nclick Jouer\nonline field E-mail\nwaiting input wheel -12\n", &error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[0].line, 3);
    EXPECT_EQ((*steps)[0].verb, "click");
    EXPECT_FALSE((*steps)[0].online);
    EXPECT_TRUE((*steps)[1].online);
    EXPECT_EQ((*steps)[1].words, std::vector<std::string>{"E-mail"});
    EXPECT_EQ((*steps)[2].waiting, "input");
    EXPECT_EQ((*steps)[2].verb, "wheel");
}

// One bad line refuses the whole script, even after a good one, and the message gives its number.
// "click a b" fails because a label with a space needs quotes to count as one word.
TEST(PlaySteps, RefusesWhatCannotBePlayed) {
    struct Case {
        std::string script;
        std::string error;
    } cases[] = {
        {"fly away", "line 1: unknown step \"fly\""},
        {"click", "line 1: wrong number of words for \"click\""},
        {"click a b", "line 1: wrong number of words for \"click\""},
        {"wait 1\nclick \"Jouer", "line 2: unclosed quote"},
        {"waiting input", "line 1: waiting needs who and a step"},
        {"online", "line 1: no step"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_play_steps(c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

}  // namespace
}  // namespace tv
