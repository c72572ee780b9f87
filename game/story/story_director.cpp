/*
 * Keeps a chapter and its flags and converts them to and from one saved object; set_chapter
 * announces real changes only, while load_state overwrites both fields without emitting anything.
 */
#include "game/story/story_director.h"

namespace tv {

void StoryDirector::set_chapter(const std::string& id) {
    if (id == chapter) return;
    chapter = id;
    chapter_changed.emit(id);
}

eng::Variant StoryDirector::save_state() const {
    eng::Variant state = eng::Variant::object();
    state["version"] = STATE_VERSION;
    state["chapter"] = chapter;
    state["flags"] = flags;
    return state;
}

void StoryDirector::load_state(const eng::Variant& state) {
    chapter = eng::get_string(state, "chapter");
    flags = eng::get_dict(state, "flags");
}

}  // namespace tv
