#pragma once
// PilotLever: the on-screen speed lever of the third-person flight modes, a vertical slider at the
// right edge of the screen whose value 0..1 the player sets by clicking, dragging or touching. It
// can be locked with a short reason shown in its place (input ignored, drawn greyed with a
// padlock). Its caption names the mode ("COSMOS" in space, "PLANÈTE" over the planet).
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace tv {

class PilotLever : public eng::Control {
public:
    static constexpr float WIDTH = 86.0f;
    static constexpr float HALF_HEIGHT = 160.0f;
    static constexpr float TRACK_MARGIN = 30.0f;  // the track runs from y 30 to h - 30

    PilotLever();

    float value = 0.0f;
    bool locked = false;
    std::string locked_text;
    std::string mode;
    // The new value, emitted by set_value (also when it did not change).
    eng::Signal<float> changed;

    void set_value(float v);
    void set_locked(bool on, const std::string& why = "");
    // The value a pointer at height y in the lever gives.
    float value_at(float y) const;

    void draw() override;
    void gui_input(eng::InputEvent& ev) override;
};

}  // namespace tv
