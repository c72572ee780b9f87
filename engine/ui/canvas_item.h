#pragma once
// CanvasItem: a node drawn on the interface canvas. It records what it draws (its draw() and
// the draw_signal) into a draw list when asked to redraw, and the renderer replays that list
// every frame at the item's place, multiplied by its modulate and its parents'.
#include <memory>
#include <string_view>

#include "engine/core/node.h"
#include "engine/ui/draw_list.h"

namespace eng {

class Font;
class StyleBox;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

class CanvasItem : public Node {
public:
    static constexpr uint32_t KIND = NODE_KIND_CANVAS_ITEM;
    uint32_t kinds() const override { return KIND; }
    using Node::Node;

    bool visible() const { return _visible; }
    void set_visible(bool v);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible and every CanvasItem above it visible.
    bool is_visible_in_tree() const;

    Color modulate() const { return _modulate; }
    void set_modulate(Color c);
    Color self_modulate() const { return _self_modulate; }
    void set_self_modulate(Color c);

    // Asks for draw() to run again before the next frame is drawn.
    void queue_redraw() { _redraw = true; }
    bool redraw_pending() const { return _redraw; }

    // Built-in drawing of the item (controls draw their look here); then draw_signal is emitted.
    virtual void draw() {}
    Signal<> draw_signal;
    Signal<> visibility_changed;

    // --- drawing, valid inside draw() and draw_signal handlers; coordinates are local ---
    void draw_rect(const Rect2& rect, Color color, bool filled = true, float width = 1.0f);
    void draw_circle(Vec2 center, float radius, Color color);
    void draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count, Color color,
                  float width = 1.0f);
    void draw_line(Vec2 from, Vec2 to, Color color, float width = 1.0f);
    void draw_dashed_line(Vec2 from, Vec2 to, Color color, float width = 1.0f, float dash = 2.0f, float gap = -1.0f);
    void draw_polyline(const std::vector<Vec2>& points, Color color, float width = 1.0f);
    void draw_polygon(const std::vector<Vec2>& points, const std::vector<Color>& colors);
    void draw_colored_polygon(const std::vector<Vec2>& points, Color color);
    // Text with its baseline at pos; with width > 0 the text is aligned inside [pos.x, pos.x + width]
    // and what goes beyond it is not drawn.
    void draw_string(const std::shared_ptr<Font>& font, Vec2 pos, std::string_view text, HAlign align = HAlign::Left,
                     float width = -1.0f, int font_size = 16, Color color = Color{1, 1, 1, 1});
    void draw_texture_rect(const std::shared_ptr<Texture>& texture, const Rect2& rect, bool tile = false,
                           Color modulate = Color{1, 1, 1, 1});
    void draw_texture_rect_region(const std::shared_ptr<Texture>& texture, const Rect2& rect, const Rect2& src_rect,
                                  Color modulate = Color{1, 1, 1, 1});
    void draw_style_box(const std::shared_ptr<StyleBox>& style, const Rect2& rect);
    // The raw list, for drawing that the calls above do not cover.
    DrawList& draw_list() { return _list; }
    // Drawn over the item's children (scroll bars, focus frames).
    DrawList& overlay_list() { return _over; }

    // Runs the redraw when one is pending; called by the renderer (and by tests).
    void update_draw_list();
    const DrawList& recorded() const { return _list; }
    const DrawList& recorded_overlay() const { return _over; }

protected:
    virtual void on_visibility_changed() {}

private:
    DrawList _list;
    DrawList _over;
    bool _visible = true;
    bool _redraw = true;
    Color _modulate{1, 1, 1, 1};
    Color _self_modulate{1, 1, 1, 1};
};

// A numbered canvas layer: its items are drawn over those of lower layers (the main canvas is
// layer 0) and get input first. offset and scale move the whole layer.
class CanvasLayer : public Node {
public:
    static constexpr uint32_t KIND = NODE_KIND_CANVAS_LAYER;
    uint32_t kinds() const override { return KIND; }
    using Node::Node;
    int layer = 1;
    bool visible = true;
    Vec2 offset{0.0f};
    float scale = 1.0f;
};

}  // namespace eng
