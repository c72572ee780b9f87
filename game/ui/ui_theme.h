#pragma once
// The game's look in one place: the palette, flat rounded boxes and the interface theme that
// every screen installs on its root. Never instantiated: constants and class-wide functions.
#include <memory>

#include "engine/ui/style_box.h"
#include "engine/ui/theme.h"

namespace tv {

class UITheme {
public:
    UITheme() = delete;

    static inline const eng::Color BG = eng::Color::hex("#05080d");
    static inline const eng::Color PANEL = eng::Color::hex("#0e1621");
    static inline const eng::Color PANEL_2 = eng::Color::hex("#132030");
    static inline const eng::Color CYAN = eng::Color::hex("#2dd4e0");
    static inline const eng::Color TURQ = eng::Color::hex("#34d3a6");
    static inline const eng::Color TEXT = eng::Color::hex("#d8e6f0");
    static inline const eng::Color MUTED = eng::Color::hex("#7f95a8");
    static inline const eng::Color WARN = eng::Color::hex("#f5a524");
    static inline const eng::Color DANGER = eng::Color::hex("#ff6b6b");
    // Button backgrounds of the built theme on hover and while pressed.
    static inline const eng::Color BUTTON_HOVER = eng::Color::hex("#18324a");
    static inline const eng::Color BUTTON_PRESSED = eng::Color::hex("#0f4a55");
    static inline const eng::Color TRANSPARENT = eng::Color{0, 0, 0, 0};

    static constexpr int FONT_SIZE = 17;

    // A flat box: the border (bw px on every side) only when its colour is visible.
    static std::shared_ptr<eng::StyleBoxFlat> box(eng::Color bg, eng::Color border = TRANSPARENT, int radius = 10,
                                                  int pad = 12, int bw = 1);
    // A new interface theme on every call.
    static std::shared_ptr<eng::Theme> build();
};

}  // namespace tv
