/*
 * Turns text into a picture, puts it on a quad and queues that quad for drawing. Both text_image()
 * and add_to_scene() go through _rebuild(), which repeats the raster work only when its key of
 * inputs changes.
 */
#include "engine/scene/label_3d.h"

#include "engine/render/primitives.h"

namespace eng {

void Label3D::_rebuild() {
    // Anything that alters the picture or quad must be part of this key. The separator keeps sizes
    // 1 and 23 distinct from 12 and 3.
    std::string key = text + '\x1f' + std::to_string(font_size) + '\x1f' + std::to_string(outline_size) + '\x1f' +
                      std::to_string(pixel_size);
    for (float v : {text_color.r, text_color.g, text_color.b, text_color.a, outline_modulate.r, outline_modulate.g,
                    outline_modulate.b, outline_modulate.a})
        key += '\x1f' + std::to_string(v);
    if (key == _built_key) return;
    // Stored before rasterizing, so a text with an empty picture is not retried every frame.
    _built_key = key;
    TextRasterStyle style;
    style.font_size = font_size;
    style.outline_size = outline_size;
    style.color = text_color;
    style.outline_color = outline_modulate;
    _image = rasterize_text(text, style);
    if (_image.empty()) {
        _mesh.reset();
        return;
    }
    _mesh = quad_mesh(Vec2(_image.width(), _image.height()) * pixel_size);
    _material->albedo_texture = std::make_shared<ImageTexture>(_image);
}

const Image& Label3D::text_image() {
    _rebuild();
    return _image;
}

void Label3D::add_to_scene(RenderScene& scene) {
    _rebuild();
    if (!_mesh) return;
    StandardMaterial& m = *_material;
    m.unshaded = true;
    m.transparency = Transparency::Alpha;
    m.cull_mode = CullMode::Disabled;
    m.billboard = billboard;
    m.fixed_size = fixed_size;
    m.depth_test = !no_depth_test;
    m.no_fog = no_fog;
    m.render_priority = render_priority;
    m.cast_shadow = false;
    DrawItem item = make_item();
    item.mesh = _mesh;
    item.material_override = material_override ? material_override : _material;
    // Billboards and fixed-size quads are reshaped for the view, so their plain bounds cannot
    // decide visibility.
    item.frustum_cull = !(fixed_size || billboard);
    scene.items.push_back(std::move(item));
}

}  // namespace eng
