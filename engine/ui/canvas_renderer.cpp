/*
 * Turns the draw lists of a canvas into as few OpenGL draw calls as their order allows. draw_gui()
 * lays out the Gui, sets the GL state and walks the canvas; push() appends each list's commands to
 * the gathered batch, and flush() uploads and draws it. The batch is described by _texture,
 * _texture_is_atlas and _clip, which may change only after a flush. GL objects are made by init()
 * on the first draw and dropped by release_gl(), after which a later draw builds them again.
 */
#include "engine/ui/canvas_renderer.h"

#include <cmath>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/render/gl_context.h"
#include "engine/render/shader_program.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/font_atlas.h"
#include "engine/ui/ui.h"

namespace eng {

namespace {

// Positions arrive in pixels with y pointing down and are mapped to clip space with y up: on an
// 800x600 screen, (400, 150) becomes (0, 0.5).
const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Interface colours are sRGB values blended as they are; a texture stored as sRGB is sampled
// as linear values, so it is turned back before use.
const char* FRAGMENT_SHADER = R"(#version 330 core
uniform sampler2D u_tex;
uniform int u_srgb;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
vec3 to_srgb(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
    vec4 t = texture(u_tex, v_uv);
    if (u_srgb == 1) t.rgb = to_srgb(t.rgb);
    o_color = v_color * t;
}
)";

// Asks GL for the format of mip level 0, and leaves the texture bound to the active unit.
bool is_srgb_texture(unsigned tex) {
    int fmt = 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &fmt);
    return fmt == GL_SRGB8_ALPHA8 || fmt == GL_SRGB8 || fmt == GL_SRGB_ALPHA || fmt == GL_SRGB;
}

// Two missing clips count as equal, so unclipped lists can share a batch.
bool same_clip(const std::optional<Rect2>& a, const std::optional<Rect2>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

CanvasRenderer& CanvasRenderer::get() {
    static CanvasRenderer r;
    return r;
}

bool CanvasRenderer::init() {
    // _program doubles as the "already set up" mark. It is assigned only after a successful build,
    // so a failed one is tried again at the next draw.
    if (_program) return true;
    if (!gl_context_alive()) return false;
    auto program = std::make_unique<ShaderProgram>();
    std::string error;
    if (!program->build(VERTEX_SHADER, FRAGMENT_SHADER, error)) {
        log_error("interface shader: " + error + "; the interface is not drawn");
        return false;
    }
    _program = std::move(program);
    _u_screen = _program->location("u_screen");
    _u_srgb = _program->location("u_srgb");
    _u_tex = _program->location("u_tex");
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ebo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    glEnableVertexAttribArray(0);
    // The pointer calls record the buffer bound to GL_ARRAY_BUFFER at that moment, so _vbo has to
    // be bound first. Indices 0 to 2 match the layout locations in the vertex shader.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    return true;
}

// Call it while the context is alive; otherwise the buffer names are just forgotten, not deleted.
// Zeroing the handles and _texture keeps stale names from being used after a new init().
void CanvasRenderer::release_gl() {
    if (gl_context_alive() && _program) {
        glDeleteVertexArrays(1, &_vao);
        glDeleteBuffers(1, &_vbo);
        glDeleteBuffers(1, &_ebo);
    }
    _program.reset();
    _vao = _vbo = _ebo = 0;
    _texture = 0;
    FontAtlas::get().release_gl();
}

void CanvasRenderer::flush() {
    if (_idx.empty()) return;
    if (_clip) {
        Rect2 c = *_clip;
        // Rounded outwards so that partly covered pixels stay inside. GL counts scissor rows from
        // the bottom: at height 600, a clip from y 10.5 to 50.2 becomes rows 10 to 51, giving a
        // scissor y of 549 and a height of 41.
        int x0 = int(std::floor(c.position.x)), y0 = int(std::floor(c.position.y));
        int x1 = int(std::ceil(c.end().x)), y1 = int(std::ceil(c.end().y));
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, _height - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Atlas pages skip the format query and are sampled without conversion.
    bool srgb = !_texture_is_atlas && is_srgb_texture(_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glUniform1i(_u_srgb, srgb ? 1 : 0);
    // Each batch gets fresh buffer storage, so the driver need not wait for the previous draw to
    // finish reading.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_verts.size() * sizeof(UiVertex)), _verts.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_idx.size() * sizeof(uint32_t)), _idx.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(_idx.size()), GL_UNSIGNED_INT, nullptr);
    ++_batches;
    _verts.clear();
    _idx.clear();
}

void CanvasRenderer::push(const DrawList& list, const CanvasTransform& xf, Color modulate,
                          const std::optional<Rect2>& clip) {
    const auto& verts = list.vertices();
    const auto& idx = list.indices();
    for (const DrawList::Command& cmd : list.commands()) {
        if (cmd.index_count == 0) continue;
        unsigned tex = 0;
        bool white = cmd.source == DrawList::Source::White;
        // Untextured shapes sample the opaque block of whichever atlas page is bound.
        if (white) tex = _texture && _texture_is_atlas ? _texture : FontAtlas::get().gl_texture(0);
        if (cmd.source == DrawList::Source::Atlas) tex = FontAtlas::get().gl_texture(cmd.atlas_page);
        if (cmd.source == DrawList::Source::Texture) tex = cmd.texture ? cmd.texture->gl_texture() : 0;
        // A command without a GL texture is dropped before it can break up the current batch.
        if (!tex) continue;
        if (tex != _texture || !same_clip(clip, _clip)) {
            // The flush must come before the assignments, since it draws the gathered vertices
            // with the old texture and clip.
            flush();
            _texture = tex;
            _texture_is_atlas = cmd.source != DrawList::Source::Texture;
            _clip = clip;
        }
        // Vertices are copied once per command; indices are rebased onto them.
        uint32_t lo = UINT32_MAX, hi = 0;
        // Finds the range of vertices the command uses. Indices 8, 9, 10, 8, 10, 11 give lo 8 and
        // hi 11, so four vertices are copied; with base 20, index 10 becomes 22.
        for (uint32_t i = cmd.first_index; i < cmd.first_index + cmd.index_count; ++i) {
            lo = std::min(lo, idx[i]);
            hi = std::max(hi, idx[i]);
        }
        uint32_t base = uint32_t(_verts.size());
        for (uint32_t v = lo; v <= hi; ++v) {
            UiVertex out = verts[v];
            // Applying transform and modulate here, not as uniforms, lets items with different
            // places and colours share one batch.
            out.pos = xf.apply(out.pos);
            out.color = color_mul(out.color, modulate);
            if (white) out.uv = FontAtlas::white_uv();
            _verts.push_back(out);
        }
        for (uint32_t i = cmd.first_index; i < cmd.first_index + cmd.index_count; ++i)
            _idx.push_back(idx[i] - lo + base);
    }
}

void CanvasRenderer::draw_gui(Gui& gui, int width, int height) {
    // Size and layout are updated even when nothing can be drawn, so they do not depend on a GL
    // context.
    gui.set_size(Vec2(float(width), float(height)));
    gui.layout();
    _batches = 0;
    if (width <= 0 || height <= 0 || !init()) return;
    _width = width;
    _height = height;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The shader already writes sRGB values; with this enabled, an sRGB framebuffer would encode
    // them a second time.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one, so coverage adds up in the target: 0.5 over an empty
    // pixel stores 0.5, not 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _program->use();
    glUniform2f(_u_screen, float(width), float(height));
    glUniform1i(_u_tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_vao);
    // The vertex array does not remember the GL_ARRAY_BUFFER binding, and the uploads in flush()
    // need it.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    FontAtlas::get().ensure_page();
    // Forgets the last texture and clip of the previous frame, so the first command drawn always
    // sets its own.
    _texture = 0;
    _texture_is_atlas = true;
    _clip.reset();
    walk_canvas(gui, [this](const DrawnList& d) { push(*d.list, d.xf, d.modulate, d.clip); });
    // push() flushes only on a change, so the last batch is still waiting here.
    flush();
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
}

// --- the module's entry points ---

namespace ui {

void install(SceneTree& tree) { Gui::for_tree(tree); }

void draw_canvas(SceneTree& tree, int width, int height) {
    CanvasRenderer::get().draw_gui(Gui::for_tree(tree), width, height);
}

void draw_view(GuiView& view, int width, int height) { CanvasRenderer::get().draw_gui(view.gui(), width, height); }

void draw_gui(Gui& gui, int width, int height) { CanvasRenderer::get().draw_gui(gui, width, height); }

// False when the tree has no Gui or nothing has focus; a focused text field that is hidden does
// not count either.
bool focus_is_text_field(const SceneTree& tree) {
    Gui* g = Gui::find_for_tree(tree);
    Control* f = g ? g->focus() : nullptr;
    return f && f->is_text_field() && f->is_visible_in_tree();
}

void release_gl() { CanvasRenderer::get().release_gl(); }

}  // namespace ui

}  // namespace eng
