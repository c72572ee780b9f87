#pragma once
// Text in the 3D world: faces the camera (billboard), with an outline; fixed_size keeps its size on
// screen at any distance; no_depth_test draws it over everything.
#include <string>

#include "engine/render/material.h"
#include "engine/render/text_raster.h"
#include "engine/scene/visual_instance_3d.h"

namespace eng {

class Label3D : public GeometryInstance3D {
public:
    Label3D() : GeometryInstance3D("Label3D") { cast_shadow = false; }
    explicit Label3D(std::string name, std::string t = "") : GeometryInstance3D(std::move(name)), text(std::move(t)) {
        cast_shadow = false;
    }
    std::string text;
    int font_size = 32;
    float pixel_size = 0.005f;  // metres per pixel of the text picture
    Vec4 text_color{1, 1, 1, 1};  // sRGB (modulate multiplies it, including its alpha)
    Vec4 outline_modulate{0, 0, 0, 1};
    int outline_size = 12;
    bool billboard = true;
    bool fixed_size = false;
    bool no_depth_test = false;
    bool no_fog = false;
    int render_priority = 0;

    void add_to_scene(RenderScene& scene) override;
    // The picture of the current text (made when first drawn or asked for).
    const Image& text_image();

private:
    void _rebuild();
    std::string _built_key;
    Image _image;
    std::shared_ptr<Mesh> _mesh;
    std::shared_ptr<StandardMaterial> _material = std::make_shared<StandardMaterial>();
};

}  // namespace eng
