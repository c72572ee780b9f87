/*
 * Paints a tinted frame around an optional icon and writes captions over it. The constructor adds
 * the icon first and the caption layer second, and that layer's draw signal calls draw_captions(),
 * so the captions are painted after the icon. Both surfaces take their dimensions from size(),
 * which is why a resize queues a redraw of each.
 */
#include "game/ui/codex_art.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/ui/font.h"

namespace tv {

using eng::Color;
using eng::Vec2;

CodexArt::CodexArt(std::unique_ptr<UIIcon> icon_, Color accent_, bool known_, std::string code_,
                   std::string cat_text_, Vec2 min_size, bool marks_)
    : eng::Control("CodexArt"),
      accent(accent_),
      known(known_),
      code(std::move(code_)),
      cat_text(std::move(cat_text_)),
      marks(marks_) {
    set_custom_minimum_size(min_size);
    set_clip_contents(true);
    set_mouse_filter(eng::MouseFilter::Ignore);
    // Without an icon the member stays null and the frame shows just its backdrop and captions.
    if (icon_) {
        icon_->plain = true;
        // Clears the icon's own minimum, so that it adapts to the frame instead of holding it
        // open.
        icon_->set_custom_minimum_size({0, 0});
        icon = static_cast<UIIcon*>(add_child(std::move(icon_)));
        icon->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    }
    _captions = add_new_child<eng::Control>("Captions");
    _captions->set_mouse_filter(eng::MouseFilter::Ignore);
    _captions->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    _captions->draw_signal.connect(_captions, [this] { draw_captions(); });
}

void CodexArt::on_resized() {
    queue_redraw();
    _captions->queue_redraw();
}

void CodexArt::draw() {
    const Vec2 sz = size();
    const Color col = tint();
    auto back = UITheme::box(UITheme::BG.with_alpha(0.95f).lerp(col, known ? 0.1f : 0.25f), UITheme::TRANSPARENT, 6, 0);
    draw_style_box(back, eng::Rect2({0, 0}, sz));
    // The corners run clockwise from the top left, each paired with the alpha at the same index:
    // 0.3 at the top left fades to 0 at the bottom right.
    draw_polygon({{0, 0}, {sz.x, 0}, {sz.x, sz.y}, {0, sz.y}},
                 {col.with_alpha(0.3f), col.with_alpha(0.06f), col.with_alpha(0.0f), col.with_alpha(0.14f)});
    // The shorter side sets the radius: a 200 x 100 frame gets a disc of radius 45.
    draw_circle(sz * 0.5f, 0.45f * std::min(sz.x, sz.y), col.with_alpha(0.07f));
}

void CodexArt::draw_captions() {
    const Vec2 sz = size();
    auto font = get_theme_font();
    if (marks) {
        const Vec2 c = sz * 0.5f;
        const float m = std::min(sz.x, sz.y);
        _captions->draw_dashed_line({0, c.y}, {sz.x, c.y}, accent.with_alpha(0.35f), 1.0f, 5.0f);
        _captions->draw_dashed_line({c.x, 0}, {c.x, sz.y}, accent.with_alpha(0.35f), 1.0f, 5.0f);
        constexpr float TAU = 6.28318530718f;
        _captions->draw_arc(c, 0.34f * m, 0, TAU, 64, accent.with_alpha(0.4f), 1.5f);
        _captions->draw_arc(c, 0.16f * m, 0, TAU, 48, accent.with_alpha(0.25f), 1.0f);
        if (!cat_text.empty())
            _captions->draw_string(font, {12, 20}, eng::text::to_upper(cat_text), eng::HAlign::Left, -1, 11,
                                   UITheme::MUTED.with_alpha(0.9f));
    }
    _captions->draw_string(font, {12, sz.y - 10}, code, eng::HAlign::Left, -1, 11, code_color());
}

}  // namespace tv
