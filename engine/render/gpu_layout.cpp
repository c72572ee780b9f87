/*
 * Packs a CPU surface into OpenGL buffers with one interleaved vertex layout. upload_surface
 * builds the vertex array with its vertex and index buffers, and upload_instances later attaches a
 * per-instance buffer to that same array. gl_primitive gives the matching draw mode. All the
 * buffer calls need a current GL context, and the handles returned belong to the caller.
 */
#include "engine/render/gpu_layout.h"

#include <epoxy/gl.h>

#include "engine/core/log.h"

namespace eng {

unsigned gl_primitive(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Lines: return GL_LINES;
        case PrimitiveType::LineStrip: return GL_LINE_STRIP;
        default: return GL_TRIANGLES;
    }
}

GpuMeshBuffers upload_surface(const Surface& s) {
    GpuMeshBuffers g;
    size_t n = s.positions.size();
    std::vector<float> v;
    v.reserve(n * 12);
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = s.positions[i];
        // Arrays shorter than the positions are filled in with defaults, so each vertex has its
        // full 12 floats and the stride stays fixed.
        Vec3 nr = i < s.normals.size() ? s.normals[i] : Vec3(0, 1, 0);
        Vec4 c = i < s.colors.size() ? s.colors[i] : Vec4(1);
        Vec2 uv = i < s.uvs.size() ? s.uvs[i] : Vec2(0);
        v.insert(v.end(), {p.x, p.y, p.z, nr.x, nr.y, nr.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    auto attrib = [&](int loc, int size, int offset) {
        glEnableVertexAttribArray(loc);
        // The pointer records the buffer bound to GL_ARRAY_BUFFER at this moment, so the vbo must
        // be bound first. Offsets are counted in floats: colour at 6 starts at byte 24 of a
        // 48-byte vertex.
        glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
    };
    attrib(ATTR_POSITION, 3, 0);
    attrib(ATTR_NORMAL, 3, 3);
    attrib(ATTR_COLOR, 4, 6);
    attrib(ATTR_UV, 2, 10);
    // Without instance data the instance attributes read as an identity transform and white.
    glVertexAttrib4f(ATTR_INSTANCE_ROW0, 1, 0, 0, 0);
    glVertexAttrib4f(ATTR_INSTANCE_ROW0 + 1, 0, 1, 0, 0);
    glVertexAttrib4f(ATTR_INSTANCE_ROW0 + 2, 0, 0, 1, 0);
    glVertexAttrib4f(ATTR_INSTANCE_COLOR, 1, 1, 1, 1);
    // Primitives naming a vertex that does not exist are left out: the GPU must never read past the buffer.
    std::vector<uint32_t> indices;
    // A line strip is checked one index at a time, so dropping an index joins its two neighbours.
    size_t per = s.primitive == PrimitiveType::Triangles ? 3 : s.primitive == PrimitiveType::Lines ? 2 : 1;
    // An incomplete primitive at the end is dropped too: 7 triangle indices give 2 triangles, and
    // the size difference triggers the warning.
    for (size_t i = 0; i + per <= s.indices.size(); i += per) {
        bool ok = true;
        for (size_t k = 0; k < per; ++k) ok = ok && s.indices[i + k] < n;
        if (ok) indices.insert(indices.end(), s.indices.begin() + long(i), s.indices.begin() + long(i + per));
    }
    if (indices.size() != s.indices.size()) log_warning("mesh: primitives with vertex indices out of range left out");
    // This tests the source indices, not the filtered ones: an indexed surface that loses every
    // primitive still gets an index buffer, with index_count 0, and can be told from an unindexed
    // one.
    if (!s.indices.empty()) {
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
    }
    // The vertex array remembers its element buffer binding, so it is unbound before other code
    // can bind another.
    glBindVertexArray(0);
    g.vertex_count = int(n);
    g.index_count = int(indices.size());
    return g;
}

void upload_instances(GpuMeshBuffers& g, const std::vector<float>& data) {
    glBindVertexArray(g.vao);
    // The attributes are set up on the first call only; later calls just refill the buffer they
    // already point to.
    if (!g.instance_vbo) {
        glGenBuffers(1, &g.instance_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.instance_vbo);
        const GLsizei stride = INSTANCE_FLOATS * sizeof(float);
        for (int i = 0; i < 4; ++i) {
            int loc = i < 3 ? ATTR_INSTANCE_ROW0 + i : ATTR_INSTANCE_COLOR;
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(i * 4 * sizeof(float)));
            // A divisor of 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(loc, 1);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.instance_vbo);
    // The whole store is replaced, so the instance count may differ from call to call.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
}

}  // namespace eng
