#pragma once
// OutsideView: the landscape around the parked ship drawn once for every pane of the cabin that
// looks out from the front window's spot (the front glass and the two side panes), as three faces
// of 90 degrees: ahead, left and right of the ship's nose. Each pane then reads these faces at its
// own angle as it is drawn in the cabin (a look-up per pixel of the pane on screen; its window
// draws nothing of its own), so the planet is drawn once for all panes instead of once per pane,
// and each face is drawn small and plain: no glow, which a pane is too small to show. While the view stands still the
// faces take turns, one a frame; while it moves (the take-off lift) each is drawn every frame.
// In flight the windows draw the space layer themselves and the faces rest, as they do while the
// front window is suspended.
#include <array>
#include <memory>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/sub_viewport.h"

namespace tv {

class Interior;
class LiveWindow;

class OutsideView : public eng::Node {
public:
    enum Face { AHEAD, LEFT, RIGHT, FACES };
    // A face spans 90 degrees across; its height covers the 60 degrees of the panes' views with a
    // small margin (a face's aspect must stay under 1 / tan 30 degrees).
    // 288 pixels per unit of tangent across, about what the front glass spans on the screen.
    static inline const eng::IVec2 FACE_SIZE{576, 338}, FACE_SIZE_TOUCH{384, 225};
    // The window's view on foot has 469 pixels per unit of tangent up (720 over 75 degrees): a
    // face has 0.6 of them, and meets the visibility ranges at 0.6 of their distance.
    static constexpr float DETAIL_REACH = 0.6f;

    OutsideView();

    // The faces stand where the front window's camera stands and turn with it; its sky is theirs.
    eng::Ref<LiveWindow> front;
    std::array<eng::SubViewport*, FACES> faces{};
    std::array<eng::Camera3D*, FACES> cams{};
    std::shared_ptr<eng::Environment> env;

    // Builds the three faces for the cabin, seeing the planet scene from the front window.
    void setup(Interior& owner, LiveWindow& front_window);
    // The turn of a face about the view's vertical: 0 ahead, +pi/2 left, -pi/2 right.
    static float face_turn(Face face);
    // The face a view turned this way looks at (ahead for the front window).
    eng::SubViewport* face_facing(float turn) const { return faces[turn > 0.0f ? LEFT : turn < 0.0f ? RIGHT : AHEAD]; }
    // An unlit pane material for a window turned by turn about the view's vertical: its picture
    // (or a horizontal slice of it) in flight, the faces seen at its angle on the ground (the
    // window sets "read_faces" and "tan_half", the tangents of its view's half extent).
    std::shared_ptr<eng::ShaderMaterial> make_pane(std::shared_ptr<eng::Texture> picture, float turn,
                                                   float uv_x_scale, float uv_x_offset) const;
    // True while the faces are drawn for the panes (on the ground, the front window rendering).
    bool active() const { return _active; }

    void process(double dt) override;

private:
    friend struct AccessKey;
    void _set_active(bool on);
    bool _active = false;
    eng::Transform3D _last;  // the front window's camera, as the faces were last placed
};

}  // namespace tv
