#pragma once
// CodexArt: the illustration area of a codex card and of an entry's page. It frames a drawn icon
// (or the entry's picture) in a tinted backdrop with a diagonal gradient and a soft disc, writes
// the entry's code in the bottom-left corner, and on the larger formats adds a crosshair and the
// category. Captions are drawn on a layer above the icon, so they stay over any picture.
// An undiscovered entry gets the dark backdrop and a muted code; its marks keep the accent.
#include <memory>
#include <string>

#include "engine/ui/control.h"
#include "game/ui/ui_icon.h"

namespace tv {

class CodexArt : public eng::Control {
public:
    static inline const eng::Color UNKNOWN_TINT = eng::Color::hex("#2a3a4c");

    CodexArt(std::unique_ptr<UIIcon> icon, eng::Color accent, bool known, std::string code, std::string cat_text,
             eng::Vec2 min_size, bool marks = false);

    UIIcon* icon = nullptr;
    eng::Color accent;
    bool known;
    std::string code;
    std::string cat_text;
    bool marks;

    // The backdrop's colour: the accent once discovered, the dark tint before.
    eng::Color tint() const { return known ? accent : UNKNOWN_TINT; }
    eng::Color code_color() const { return known ? accent.with_alpha(0.85f) : UITheme::MUTED.with_alpha(0.8f); }

    void draw() override;

protected:
    void on_resized() override;

private:
    void draw_captions();
    eng::Control* _captions = nullptr;
};

}  // namespace tv
