/*
 * Paints a model from several directions into an atlas on the CPU and builds the quad and shader
 * material that show it. make_impostor first measures the model, then draw_view feeds its
 * triangles to a TileRaster for each column, and bleed_edges fills the holes before the atlas
 * becomes a texture. The measured extents are shared by the raster, the shader and bounds(), so
 * all three must read them the same way. Column angles in draw_view must likewise match the column
 * choice in the shader.
 */
#include "engine/render/impostor.h"

#include <algorithm>
#include <cmath>

#include "engine/render/image.h"

namespace eng {

namespace {

// The instance's x axis gives its scale and its turn about the vertical; the camera's side of the
// model, in the model's own turn, chooses the atlas column. The quad's corners span x -0.5..0.5
// and y 0..1, UV (0, 0) at its top left.
const char* const IMPOSTOR_CODE = R"GLSL(
uniform sampler2D u_atlas;
uniform float u_views;
uniform vec3 u_extent;  // half width, bottom, top
void vertex() {
    vec3 axis_x = vec3(a_inst0.x, a_inst1.x, a_inst2.x);
    float scale = length(axis_x);
    vec3 base = NODE_ORIGIN + INSTANCE_ORIGIN;
    vec2 to_eye = length(base.xz) > 1e-4 ? normalize(-base.xz) : vec2(0.0, 1.0);
    vec3 right = vec3(to_eye.y, 0.0, -to_eye.x);
    CAMERA_OFFSET = base + right * (VERTEX.x * 2.0 * u_extent.x * scale) +
                    vec3(0.0, mix(u_extent.y, u_extent.z, VERTEX.y) * scale, 0.0);
    float turn = atan(-axis_x.z, axis_x.x);
    float seen_from = atan(to_eye.x, to_eye.y) - turn;
    float column = mod(floor(seen_from / 6.28318530718 * u_views + 0.5), u_views);
    UV = vec2((column + UV.x) / u_views, UV.y);
}
void fragment() {
    vec4 picture = texture(u_atlas, UV);
    ALBEDO = picture.rgb;
    ALPHA = picture.a;
    NORMAL = vec3(0.0, 1.0, 0.0);
}
)GLSL";

// The v coordinate is 1 at the quad's foot and 0 at its top, because the atlas keeps the model's
// top on its first row. With clockwise front faces the index order makes the quad face +z, in
// agreement with its normals.
std::shared_ptr<Mesh> unit_quad() {
    Surface s;
    s.positions = {{-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {-0.5f, 1.0f, 0.0f}};
    s.normals.assign(4, Vec3(0.0f, 0.0f, 1.0f));
    s.uvs = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    s.indices = {0, 2, 1, 0, 3, 2};
    auto mesh = std::make_shared<Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

// What one surface paints: its albedo colour, texture and vertex colours, and the alpha below which
// a texel is a hole (0: none).
struct Paint {
    Vec4 albedo{1.0f};
    // Borrowed from the material's texture, so a Paint must not outlive that material.
    const Image* texture = nullptr;
    Vec2 uv_scale{1.0f}, uv_offset{0.0f};
    bool vertex_color = false;
    float scissor = 0.0f;
};

Paint paint_of(const Material* m) {
    Paint p;
    // A null material or one of another type fails this cast and paints plain white, with no
    // texture and no scissor.
    auto* s = dynamic_cast<const StandardMaterial*>(m);
    if (!s) return p;
    p.albedo = s->albedo;
    if (auto* t = dynamic_cast<const ImageTexture*>(s->albedo_texture.get()); t && !t->image().empty())
        p.texture = &t->image();
    p.uv_scale = s->uv_scale;
    p.uv_offset = s->uv_offset;
    p.vertex_color = s->vertex_color;
    if (s->transparency == Transparency::AlphaScissor) p.scissor = s->alpha_scissor_threshold;
    return p;
}

// Reads the nearest texel, with the picture repeating in both directions: u = -0.25 on a 4-texel
// width becomes 0.75 and reads column 3. The clamp catches a fraction that rounds up to 1. The
// image must not be empty, which paint_of ensures.
Vec4 sample(const Image& image, Vec2 uv) {
    const int x = std::clamp(int((uv.x - std::floor(uv.x)) * float(image.width())), 0, image.width() - 1);
    const int y = std::clamp(int((uv.y - std::floor(uv.y)) * float(image.height())), 0, image.height() - 1);
    const Rgba8 c = image.get_pixel(x, y);
    return Vec4(c.r, c.g, c.b, c.a) / 255.0f;
}

// One view of the model into its tile: seen from `from` (horizontal, unit), the right of the
// picture along (from.z, 0, -from.x), nearest point kept.
class TileRaster {
public:
    // Depth grows toward the viewer, so the buffer starts at minus infinity and the first fragment
    // on a pixel wins. Each view needs a raster of its own, since the depths are never reset.
    TileRaster(Image& atlas, int column, const Impostor& imp, Vec3 from)
        : _atlas(atlas), _x0(column * Impostor::TILE), _imp(imp), _from(from), _right(from.z, 0.0f, -from.x),
          _depth(size_t(Impostor::TILE * Impostor::TILE), -INFINITY) {}

    void triangle(const Vec3 (&p)[3], const Vec3 (&n)[3], const Vec2 (&uv)[3], const Vec4 (&c)[3],
                  const Paint& paint) {
        Vec3 s[3];
        for (int i = 0; i < 3; ++i) s[i] = _screen(p[i]);
        // Twice the signed area in pixels. Its sign follows the winding, and dividing the weights
        // by it makes them positive inside for either winding, so back faces are painted as well.
        const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
        if (std::abs(area) < 1e-8f) return;
        const int T = Impostor::TILE;
        // The box is cut to the tile, which keeps a triangle from painting into the neighbouring
        // columns of the atlas.
        const int x_lo = std::max(int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))), 0);
        const int x_hi = std::min(int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))), T - 1);
        const int y_lo = std::max(int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))), 0);
        const int y_hi = std::min(int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))), T - 1);
        for (int y = y_lo; y <= y_hi; ++y)
            for (int x = x_lo; x <= x_hi; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                float w[3];
                for (int i = 0; i < 3; ++i) {
                    // Each corner's weight comes from the edge opposite it. For corners (0, 0),
                    // (4, 0), (0, 4) the area term is 16, and the pixel centre (0.5, 0.5) gets
                    // weights 12/16, 2/16 and 2/16, which sum to 1.
                    const Vec3& a = s[(i + 1) % 3];
                    const Vec3& b = s[(i + 2) % 3];
                    w[i] = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
                }
                if (w[0] < 0.0f || w[1] < 0.0f || w[2] < 0.0f) continue;
                const float depth = w[0] * s[0].z + w[1] * s[1].z + w[2] * s[2].z;
                float& kept = _depth[size_t(y * T + x)];
                // At equal depth the fragment painted first stays.
                if (depth <= kept) continue;
                Vec4 colour = paint.albedo;
                if (paint.vertex_color) colour *= w[0] * c[0] + w[1] * c[1] + w[2] * c[2];
                if (paint.texture)
                    colour *= sample(*paint.texture, (w[0] * uv[0] + w[1] * uv[1] + w[2] * uv[2]) * paint.uv_scale +
                                                         paint.uv_offset);
                // This test comes before the depth is stored, so a hole in a leaf texture does not
                // hide what lies behind it.
                if (paint.scissor > 0.0f && colour.a < paint.scissor) continue;
                kept = depth;
                const Vec3 normal = w[0] * n[0] + w[1] * n[1] + w[2] * n[2];
                const float up = glm::length(normal) > 1e-6f ? glm::normalize(normal).y : 0.0f;
                // A point facing up keeps its full colour, one facing sideways gets 0.75 of it and
                // one facing down 0.5.
                const Vec3 shaded = glm::clamp(Vec3(colour) * (0.75f + 0.25f * up), 0.0f, 1.0f) * 255.0f;
                // Alpha is always written as 255: it marks the pixel as covered for bleed_edges
                // and for the scissor test of the final material, whatever the alpha of the paint.
                _atlas.set_pixel(_x0 + x, y, {uint8_t(shaded.r), uint8_t(shaded.g), uint8_t(shaded.b), 255});
            }
    }

private:
    // Tile pixels across and down, and the depth toward the viewer.
    Vec3 _screen(const Vec3& p) const {
        const float T = float(Impostor::TILE);
        // A point half_width to the left lands on x = 0 and one half_width to the right on x = 64;
        // the top of the model lands on y = 0. make_impostor has already refused extents that
        // would make these divisors zero.
        return {(glm::dot(p, _right) / (2.0f * _imp.half_width) + 0.5f) * T,
                (_imp.top - p.y) / (_imp.top - _imp.bottom) * T, glm::dot(p, _from)};
    }

    Image& _atlas;
    int _x0;
    const Impostor& _imp;
    Vec3 _from, _right;
    std::vector<float> _depth;
};

// Column 0 looks from +z and the angle grows toward +x: column 2 of 8 is at 90 degrees, seen from
// (1, 0, 0). The shader measures its angle the same way, with atan(x, z), so changing one side
// alone would show the wrong picture.
void draw_view(Image& atlas, int column, const Impostor& imp, const std::vector<ImpostorPart>& parts) {
    const float angle = float(column) * 2.0f * float(M_PI) / float(Impostor::VIEWS);
    TileRaster raster(atlas, column, imp, Vec3(std::sin(angle), 0.0f, std::cos(angle)));
    for (const ImpostorPart& part : parts) {
        // Normals go through the inverse transpose so that they stay perpendicular to the surface
        // under uneven scaling.
        const Mat3 normal_basis = glm::transpose(glm::inverse(part.xf.basis));
        for (const Surface& s : part.mesh->surfaces()) {
            // Lines are skipped here just as they are when the model is measured.
            if (s.primitive != PrimitiveType::Triangles) continue;
            // The part's override replaces the material of each of its surfaces.
            const Paint paint = paint_of(part.material_override ? part.material_override.get() : s.material.get());
            const size_t count = s.indices.empty() ? s.positions.size() : s.indices.size();
            for (size_t t = 0; t + 2 < count; t += 3) {
                Vec3 p[3], n[3];
                Vec2 uv[3];
                Vec4 c[3];
                for (int k = 0; k < 3; ++k) {
                    // Without indices the vertices are taken in order, three to a triangle.
                    const size_t v = s.indices.empty() ? t + size_t(k) : size_t(s.indices[t + size_t(k)]);
                    if (v >= s.positions.size()) return;
                    p[k] = part.xf.xform(s.positions[v]);
                    n[k] = v < s.normals.size() ? normal_basis * s.normals[v] : Vec3(0.0f, 1.0f, 0.0f);
                    uv[k] = v < s.uvs.size() ? s.uvs[v] : Vec2(0.0f);
                    c[k] = v < s.colors.size() ? s.colors[v] : Vec4(1.0f);
                }
                raster.triangle(p, n, uv, c, paint);
            }
        }
    }
}

// The holes next to the picture take the colour of their painted neighbours, and the holes left
// the mean colour of their tile (alpha kept at 0), so filtering and the smaller mipmaps blend
// toward the model's colour at the outline instead of toward black.
void bleed_edges(Image& atlas, int passes) {
    // A hole that already took a colour counts as painted although its alpha is 0, so the next
    // pass can spread from it. A hole that is still pure black does not.
    auto painted = [](Rgba8 c) { return c.a || (c.r | c.g | c.b); };
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reads from a copy, so colour moves exactly one texel per pass and does not
        // depend on the scan order.
        const Image before = atlas;
        for (int y = 0; y < atlas.height(); ++y)
            for (int x = 0; x < atlas.width(); ++x) {
                if (before.get_pixel(x, y).a) continue;
                Vec3 sum(0.0f);
                int found = 0;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= atlas.width() || ny >= atlas.height()) continue;
                    const Rgba8 c = before.get_pixel(nx, ny);
                    if (!painted(c)) continue;
                    sum += Vec3(c.r, c.g, c.b);
                    ++found;
                }
                // Alpha stays 0, so the fill changes what filtering blends with but not the
                // outline itself.
                if (found) atlas.set_pixel(x, y, {uint8_t(sum.r / found), uint8_t(sum.g / found), uint8_t(sum.b / found), 0});
            }
    }
    for (int x0 = 0; x0 < atlas.width(); x0 += Impostor::TILE) {
        Vec3 sum(0.0f);
        int found = 0;
        for (int y = 0; y < atlas.height(); ++y)
            for (int x = x0; x < x0 + Impostor::TILE; ++x)
                if (const Rgba8 c = atlas.get_pixel(x, y); c.a) sum += Vec3(c.r, c.g, c.b), ++found;
        if (!found) continue;
        const Rgba8 mean{uint8_t(sum.r / found), uint8_t(sum.g / found), uint8_t(sum.b / found), 0};
        for (int y = 0; y < atlas.height(); ++y)
            for (int x = x0; x < x0 + Impostor::TILE; ++x)
                if (!painted(atlas.get_pixel(x, y))) atlas.set_pixel(x, y, mean);
    }
}

}  // namespace

// The scale is read from the x axis alone, as in the shader. half_width is a radius about the
// vertical, so a square of that reach holds the quad at any turn. With half_width 2, bottom 0, top
// 5, scale 2 and origin (10, 0, 0) the box runs from (6, 0, -4) to (14, 10, 4). No placements give
// a zero box.
void Impostor::bounds(const std::vector<Transform3D>& placements, Vec3& lo, Vec3& hi) const {
    bool any = false;
    lo = hi = Vec3(0.0f);
    for (const Transform3D& t : placements) {
        const float scale = glm::length(t.basis[0]);
        grow_bounds(lo, hi, t.origin + Vec3(-half_width, bottom, -half_width) * scale, any);
        grow_bounds(lo, hi, t.origin + Vec3(half_width, top, half_width) * scale, any);
    }
}

std::shared_ptr<Impostor> make_impostor(const std::vector<ImpostorPart>& parts) {
    auto imp = std::make_shared<Impostor>();
    bool any = false;
    for (const ImpostorPart& part : parts)
        for (const Surface& s : part.mesh->surfaces()) {
            if (s.primitive != PrimitiveType::Triangles) continue;
            for (const Vec3& v : s.positions) {
                const Vec3 p = part.xf.xform(v);
                // The distance from the vertical axis, not the reach along x, is measured so that
                // the model fits its tile from any direction: a point at x 3, z 4 needs a half
                // width of 5.
                imp->half_width = std::max(imp->half_width, glm::length(Vec2(p.x, p.z)));
                imp->bottom = any ? std::min(imp->bottom, p.y) : p.y;
                imp->top = any ? std::max(imp->top, p.y) : p.y;
                any = true;
            }
        }
    // A model with no height or no width is refused as well, since the projection divides by both.
    if (!any || imp->half_width <= 0.0f || imp->top <= imp->bottom) return nullptr;
    Image atlas(Impostor::VIEWS * Impostor::TILE, Impostor::TILE);
    for (int column = 0; column < Impostor::VIEWS; ++column) draw_view(atlas, column, *imp, parts);
    // Must run before the atlas is moved into its texture on the next line.
    bleed_edges(atlas, 2);
    imp->atlas = std::make_shared<ImageTexture>(std::move(atlas));
    imp->quad = unit_quad();
    imp->material = std::make_shared<ShaderMaterial>(IMPOSTOR_CODE);
    // The shader writes CAMERA_OFFSET itself, which is what this flag announces to the renderer.
    imp->material->camera_placed = true;
    imp->material->transparency = Transparency::AlphaScissor;
    imp->material->cull_mode = CullMode::Disabled;
    imp->material->set_shader_parameter("u_atlas", std::static_pointer_cast<Texture>(imp->atlas));
    imp->material->set_shader_parameter("u_views", float(Impostor::VIEWS));
    // The order must match the shader's reading of u_extent: x is the half width, y the bottom and
    // z the top.
    imp->material->set_shader_parameter("u_extent", Vec3(imp->half_width, imp->bottom, imp->top));
    return imp;
}

}  // namespace eng
