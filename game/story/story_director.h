#pragma once
// StoryDirector: the state of a story game, its chapter and a dictionary of flags, kept under
// "story" in the story save. It carries no scenario logic.
#include <string>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace tv {

class StoryDirector : public eng::Object {
public:
    static constexpr int STATE_VERSION = 1;

    void start() { started = true; }
    void set_chapter(const std::string& id);
    eng::Variant save_state() const;
    void load_state(const eng::Variant& state);

    std::string chapter;
    eng::Variant flags = eng::Variant::object();
    bool started = false;

    eng::Signal<std::string> chapter_changed;
};

}  // namespace tv
