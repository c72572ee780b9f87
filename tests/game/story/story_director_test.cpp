/*
 * Checks that the story state signals a chapter only when it changes, that a load replaces what
 * was held, and that a saved state survives a trip through JSON text. Every test builds its own
 * director, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/story/story_director.h"

namespace {

TEST(StoryDirectorTest, SetChapterEmitsOnlyOnChange) {
    tv::StoryDirector story;
    std::vector<std::string> seen;
    story.chapter_changed.connect([&](const std::string& id) { seen.push_back(id); });
    story.set_chapter("c1");
    story.set_chapter("c1");
    story.set_chapter("c2");
    EXPECT_EQ(seen, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(story.chapter, "c2");
}

TEST(StoryDirectorTest, LoadStateTakesChapterAndDictionaryFlagsOnly) {
    struct Case {
        const char* state;
        const char* chapter;
        const char* flags;
    };
    const Case cases[] = {
        {R"({"version": 1, "chapter": "c3", "flags": {"a": 1, "b": [true]}})", "c3", R"({"a": 1, "b": [true]})"},
        {R"({"chapter": "c3", "flags": [1, 2]})", "c3", "{}"},
        {R"({"chapter": 7, "flags": "x"})", "", "{}"},
        {R"({"version": 99})", "", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        tv::StoryDirector story;
        // Old values go in first so that a merge would show: after loading {"version": 99} the
        // chapter must be empty and the flags an empty dictionary.
        story.chapter = "old";
        story.flags["old"] = true;
        story.load_state(eng::parse_json(c.state));
        EXPECT_EQ(story.chapter, c.chapter);
        EXPECT_EQ(story.flags, eng::parse_json(c.flags));
    }
}

TEST(StoryDirectorTest, SaveStateRoundTrips) {
    tv::StoryDirector a;
    a.set_chapter("c4");
    a.flags["door_open"] = true;
    tv::StoryDirector b;
    b.load_state(eng::parse_json(eng::to_json(a.save_state())));
    EXPECT_EQ(b.save_state(), a.save_state());
    EXPECT_EQ(eng::get_int(a.save_state(), "version"), tv::StoryDirector::STATE_VERSION);
    // Loading does not start the story by itself; started turns true with the start() call below.
    EXPECT_FALSE(b.started);
    b.start();
    EXPECT_TRUE(b.started);
}

}  // namespace
