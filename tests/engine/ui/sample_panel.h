#pragma once
// A themed sample panel with most kinds of controls, used by the screenshot test.
#include <memory>

#include "engine/ui/basic_controls.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"

namespace uitest {

struct Palette {
    eng::Color bg = eng::Color::hex("#05080d"), panel = eng::Color::hex("#0e1621"), panel2 = eng::Color::hex("#132030"),
               cyan = eng::Color::hex("#2dd4e0"), turq = eng::Color::hex("#34d3a6"), text = eng::Color::hex("#d8e6f0"),
               muted = eng::Color::hex("#7f95a8"), warn = eng::Color::hex("#f5a524");
};

std::shared_ptr<eng::Theme> sample_theme();
// The panel, filling its parent 20 px in.
eng::PanelContainer* build_sample_panel(eng::Node* parent);

}  // namespace uitest
