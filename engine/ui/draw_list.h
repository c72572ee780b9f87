#pragma once
// Geometry a canvas item records when it redraws: coloured, optionally textured triangles in
// the item's own coordinates, split into commands by texture. The renderer replays them each
// frame at the item's place, so nothing is rebuilt unless the item asks to be redrawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/ui/ui_types.h"

namespace eng {

struct UiVertex {
    Vec2 pos;
    Vec2 uv;
    Color color;
};

class DrawList {
public:
    enum class Source : uint8_t { White, Atlas, Texture };
    struct Command {
        Source source = Source::White;
        int atlas_page = 0;
        std::shared_ptr<Texture> texture;
        uint32_t first_index = 0;
        uint32_t index_count = 0;
    };

    // A text as drawn: its characters and the rectangle its glyphs cover, for the layout check.
    struct TextRun {
        std::string text;
        Rect2 ink;
        float alpha = 1.0f;
        bool cut = false;
        bool broken = false;
    };

    void clear();
    bool empty() const { return _commands.empty(); }
    const std::vector<TextRun>& texts() const { return _texts; }
    void add_text(TextRun run) { _texts.push_back(std::move(run)); }
    const std::vector<UiVertex>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _indices; }
    const std::vector<Command>& commands() const { return _commands; }

    // Low level: selects the texture of what follows, then adds vertices and triangles.
    void use_white();
    void use_atlas(int page);
    void use_texture(const std::shared_ptr<Texture>& texture);
    uint32_t add_vertex(Vec2 pos, Color color, Vec2 uv = Vec2(0.5f));
    void add_triangle(uint32_t a, uint32_t b, uint32_t c);

    // Shapes. Filled convex shapes get a one-pixel feathered edge unless antialiased is false.
    void rect(const Rect2& r, Color color);
    void rect_outline(const Rect2& r, Color color, float width);
    void textured_rect(const std::shared_ptr<Texture>& texture, const Rect2& r, const Rect2& uv, Color color);
    void atlas_quad(int page, const Rect2& r, const Rect2& uv, Color color);
    void convex_polygon(const std::vector<Vec2>& points, Color color, bool antialiased = true);
    // Any simple polygon (ear clipping), one colour per vertex (or a single colour).
    void polygon(const std::vector<Vec2>& points, const std::vector<Color>& colors);
    void line(Vec2 a, Vec2 b, Color color, float width);
    void polyline(const std::vector<Vec2>& points, Color color, float width, bool closed = false);
    void dashed_line(Vec2 a, Vec2 b, Color color, float width, float dash, float gap);
    void circle(Vec2 center, float radius, Color color);
    // Angles in radians from +x toward +y (clockwise on screen).
    void arc(Vec2 center, float radius, float start, float end, int points, Color color, float width);
    // The band between two outlines with the same number of points (borders, rings).
    void band(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, Color outer_color, Color inner_color);

private:
    void quad(const Rect2& r, const Rect2& uv, Color color);
    void begin(Source source, int page, const std::shared_ptr<Texture>& texture);
    std::vector<UiVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<Command> _commands;
    std::vector<TextRun> _texts;
};

}  // namespace eng
