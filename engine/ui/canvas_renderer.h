#pragma once
// The batched 2D renderer: one shader, vertices gathered into batches that change only with the
// texture or the clip rectangle (drawn with the scissor test).
#include <memory>
#include <optional>

#include "engine/ui/gui.h"

namespace eng {

class ShaderProgram;

class CanvasRenderer {
public:
    static CanvasRenderer& get();
    // Lays out and draws a canvas into the bound framebuffer.
    void draw_gui(Gui& gui, int width, int height);
    void release_gl();
    // Draw calls issued by the last draw_gui (for benchmarks and tests).
    int last_batch_count() const { return _batches; }

private:
    bool init();
    void push(const DrawList& list, const CanvasTransform& xf, Color modulate, const std::optional<Rect2>& clip);
    void flush();

    std::unique_ptr<ShaderProgram> _program;
    unsigned _vao = 0, _vbo = 0, _ebo = 0;
    int _u_screen = -1, _u_srgb = -1, _u_tex = -1;
    int _width = 0, _height = 0;
    int _batches = 0;
    // The batch being gathered.
    std::vector<UiVertex> _verts;
    std::vector<uint32_t> _idx;
    unsigned _texture = 0;
    bool _texture_is_atlas = true;
    std::optional<Rect2> _clip;
};

}  // namespace eng
