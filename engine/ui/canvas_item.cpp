/*
 * Fills an item's two draw lists and answers whether it is visible. update_draw_list() empties
 * both lists, then lets draw() and the draw_signal handlers refill them; the draw_* calls turn
 * their arguments into commands on the main list. None of them touches the overlay, which is
 * filled through overlay_list(). Anything drawn outside that pass is lost at the next redraw.
 */
#include "engine/ui/canvas_item.h"

#include "engine/ui/font.h"
#include "engine/ui/style_box.h"

namespace eng {

// The flag changes before the hook and the signal run, so both see the new state; setting the same
// value again triggers neither.
void CanvasItem::set_visible(bool v) {
    if (v == _visible) return;
    _visible = v;
    on_visibility_changed();
    visibility_changed.emit();
}

// Nodes that are neither a CanvasItem nor a CanvasLayer are passed over, so they hide nothing
// below them.
bool CanvasItem::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent()) {
        if (auto* c = node_cast<CanvasItem>(n); c && !c->_visible) return false;
        if (auto* l = node_cast<CanvasLayer>(n); l && !l->visible) return false;
    }
    return true;
}

// No redraw is queued: the colour is multiplied in when the recorded list is replayed.
void CanvasItem::set_modulate(Color c) { _modulate = c; }
void CanvasItem::set_self_modulate(Color c) { _self_modulate = c; }

void CanvasItem::update_draw_list() {
    if (!_redraw) return;
    // Cleared before draw() runs, so a queue_redraw() made while drawing is kept for the next
    // pass.
    _redraw = false;
    _list.clear();
    _over.clear();
    draw();
    draw_signal.emit();
}

void CanvasItem::draw_rect(const Rect2& rect, Color color, bool filled, float width) {
    if (filled)
        _list.rect(rect, color);
    else
        _list.rect_outline(rect, color, width);
}

void CanvasItem::draw_circle(Vec2 center, float radius, Color color) { _list.circle(center, radius, color); }

void CanvasItem::draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count, Color color,
                          float width) {
    _list.arc(center, radius, start_angle, end_angle, point_count, color, width);
}

void CanvasItem::draw_line(Vec2 from, Vec2 to, Color color, float width) { _list.line(from, to, color, width); }

void CanvasItem::draw_dashed_line(Vec2 from, Vec2 to, Color color, float width, float dash, float gap) {
    _list.dashed_line(from, to, color, width, dash, gap < 0 ? dash : gap);
}

void CanvasItem::draw_polyline(const std::vector<Vec2>& points, Color color, float width) {
    _list.polyline(points, color, width);
}

void CanvasItem::draw_polygon(const std::vector<Vec2>& points, const std::vector<Color>& colors) {
    _list.polygon(points, colors);
}

void CanvasItem::draw_colored_polygon(const std::vector<Vec2>& points, Color color) { _list.polygon(points, {color}); }

void CanvasItem::draw_string(const std::shared_ptr<Font>& font, Vec2 pos, std::string_view text, HAlign align,
                             float width, int font_size, Color color) {
    const Font& f = font ? *font : *Font::get_default();
    ShapedText shaped = f.shape(text, font_size);
    // Text that is too wide starts at pos.x whatever its alignment. With width 50, a glyph ending
    // at 50.4 stays and one ending at 51 goes.
    if (width > 0 && shaped.width > width) {
        // Never wider than asked: what does not fit is left out.
        std::erase_if(shaped.glyphs, [&](const ShapedGlyph& g) { return g.x + g.advance > width + 0.5f; });
        shaped.cut = true;
    } else if (width > 0 && align != HAlign::Left) {
        // Text 60 wide in a width of 100 moves by 20 when centred and by 40 when right-aligned.
        pos.x += (width - shaped.width) * (align == HAlign::Center ? 0.5f : 1.0f);
    }
    f.draw(_list, pos, shaped, font_size, color);
}

void CanvasItem::draw_texture_rect(const std::shared_ptr<Texture>& texture, const Rect2& rect, bool tile,
                                   Color modulate) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    Rect2 uv(0, 0, 1, 1);
    // UVs beyond 1 repeat the image at its own size if the texture wraps: a 100 pixel rectangle
    // over a 32 pixel texture ends at 3.125.
    if (tile) uv.size = rect.size / Vec2(float(texture->width()), float(texture->height()));
    _list.textured_rect(texture, rect, uv, modulate);
}

void CanvasItem::draw_texture_rect_region(const std::shared_ptr<Texture>& texture, const Rect2& rect,
                                          const Rect2& src_rect, Color modulate) {
    // The size test also keeps the divisions below from dividing by zero.
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    Vec2 ts(float(texture->width()), float(texture->height()));
    _list.textured_rect(texture, rect, Rect2(src_rect.position / ts, src_rect.size / ts), modulate);
}

void CanvasItem::draw_style_box(const std::shared_ptr<StyleBox>& style, const Rect2& rect) {
    if (style) style->draw(_list, rect);
}

}  // namespace eng
