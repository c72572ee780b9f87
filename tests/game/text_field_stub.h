#pragma once
// A focusable control that counts as a text field, to make the player "type".
#include "engine/ui/control.h"

namespace tvtest {

class TextFieldStub : public eng::Control {
public:
    TextFieldStub() { set_focus_mode(eng::FocusMode::All); }
    bool is_text_field() const override { return true; }
};

}  // namespace tvtest
