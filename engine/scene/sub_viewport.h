#pragma once
// An off-screen view of a fixed size: the 3D nodes under it form their own world, seen through
// their own current camera (with its cull mask) and environment. Its picture is a texture.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/render_target.h"
#include "engine/render/viewport_texture.h"

namespace eng {

class Camera3D;

class SubViewport : public Node {
public:
    static constexpr uint32_t KIND = NODE_KIND_SUB_VIEWPORT;
    uint32_t kinds() const override { return KIND; }
    // WhenVisible: renders again only once something drew its last picture (a pane in view, the
    // interface), so a picture nobody looks at costs nothing; the first picture is always made.
    enum class UpdateMode { Disabled, Once, WhenVisible, Always };

    SubViewport() : Node("SubViewport") {}
    explicit SubViewport(std::string name) : Node(std::move(name)) {}

    IVec2 size{512, 512};
    int msaa = 1;  // samples: 1, 2, 4 or 8
    bool screen_space_aa = false;
    // The 3D picture is drawn at this share of size and scaled up into the view's picture.
    float resolution_scale = 1.0f;
    UpdateMode update_mode = UpdateMode::Always;
    // WhenVisible and Always: renders on one frame in update_every, those whose count leaves
    // update_phase (views of one cadence take turns by their phases); the last picture stands
    // in between. The first picture is made at once.
    int update_every = 1, update_phase = 0;
    Vec4 clear_color{0, 0, 0, 1};  // sRGB, behind everything when the environment has no background
    // Another world seen from here: when both are set, the view draws the nodes of source's world
    // (the tree outside any view, or another view's nodes) through `through`, a camera that may
    // live under this view, instead of its own nodes. A window onto the scene outside.
    Ref<Node> world_source;
    Ref<Camera3D> through;
    // Draws 2D content over the 3D picture (the interface module sets it).
    std::function<void(SubViewport&, int width, int height)> draw_ui;
    // Input given to this view: delivered to its nodes' input() and unhandled_input().
    void push_input(InputEvent& ev);

    std::shared_ptr<ViewportTexture> get_texture() const { return _texture; }
    // The last picture, read back (rows from the top).
    Image get_image() const { return _texture->read_image(); }

    // How the last picture was drawn: the size of its 3D, the samples of the 3D target and whether
    // the screen-space pass smoothed it. All zero before the first picture.
    struct Drawn {
        IVec2 size_3d{0, 0};
        int samples = 0;
        bool screen_space_aa = false;
    };
    const Drawn& last_drawn() const { return _last_drawn; }

    // Renders the view now (the frame loop does this for the views that update).
    void render(double time);
    // frame: the count of frames drawn so far (see update_every).
    bool needs_update(uint64_t frame = 0) const;

private:
    std::shared_ptr<ViewportTexture> _texture = std::make_shared<ViewportTexture>();
    RenderTarget _target;
    Drawn _last_drawn;
};

}  // namespace eng
