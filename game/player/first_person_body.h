#pragma once
// FirstPersonBody: what a walker inside an interior (the laboratory, the ship's cabin) offers the
// HUD once it hands itself over: the prompt of what it faces, its interact action, the input record
// the touch controls write, and turning, zooming and an optional drag of what it holds.
#include <string>

#include "engine/math/math.h"

namespace tv {

class PlayerInput;

class FirstPersonBody {
public:
    virtual ~FirstPersonBody() = default;
    virtual std::string prompt_fps() const = 0;
    virtual void interact_fps() = 0;
    virtual PlayerInput* fps_input() = 0;
    virtual void turn_by(float d) = 0;
    virtual void zoom_by(float f) = 0;
    // Drags what the body holds; false when it holds nothing that drags.
    virtual bool grab_drag(eng::Vec2 rel) {
        (void)rel;
        return false;
    }
};

}  // namespace tv
