#pragma once
// The icon of a kind of thing (a codex category or an item) drawn from simple shapes in one
// colour, or a picture cropped to fill it; an undiscovered entry shows as a dark silhouette
// with a question mark, and a wipe can reveal the icon from left to right.
#include <memory>
#include <string>

#include "engine/ui/control.h"
#include "game/ui/ui_theme.h"

namespace tv {

class UIIcon : public eng::Control {
public:
    explicit UIIcon(std::string kind = "item", eng::Color color = UITheme::CYAN, eng::Vec2 min_size = {64, 64});

    // Fields: set them before the icon is drawn, or call queue_redraw() after changing them.
    std::string kind;
    eng::Color color;
    bool silhouette = false;
    std::shared_ptr<eng::Texture> texture;
    float reveal = 1.0f;
    float radius = 10.0f;
    bool plain = false;

    static inline const eng::Color SILHOUETTE = eng::Color::hex("#1b2735");

    // Sets reveal to 0 and moves it linearly to 1 over the duration (seconds).
    void set_reveal_animated(double duration = 1.2);
    // The window of a picture of picture_size shown when it covers an icon of icon_size.
    static eng::Rect2 cover_window(eng::Vec2 icon_size, eng::Vec2 picture_size);

    void draw() override;

protected:
    void on_resized() override { queue_redraw(); }

private:
    void draw_shape(eng::Vec2 c, float u, eng::Color col);
    void draw_hexagon(eng::Vec2 c, float u, eng::Color col, float start_deg);
    void draw_reveal_cover();
    eng::Ref<eng::Tween> _wipe;
};

}  // namespace tv
