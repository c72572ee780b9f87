#pragma once
// Plays the node animations of an imported model by name ("open", "close", ...): each track moves
// the node of that name under the player's root (its parent unless set).
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/model_data.h"
#include "engine/scene/node3d.h"

namespace eng {

class AnimationPlayer : public Node {
public:
    AnimationPlayer() : Node("AnimationPlayer") {}
    explicit AnimationPlayer(std::shared_ptr<const ModelData> model)
        : Node("AnimationPlayer"), _model(std::move(model)) {}

    void set_model(std::shared_ptr<const ModelData> model) { _model = std::move(model); }
    bool has_animation(const std::string& name) const;
    std::vector<std::string> get_animation_list() const;
    // Starts an animation from its beginning; false when there is none of that name.
    bool play(const std::string& name);
    void stop();
    bool is_playing() const { return _playing; }
    const std::string& current_animation() const { return _current; }
    double current_position() const { return _position; }
    // Jumps to a time of the current animation and applies it.
    void seek(double seconds);
    float speed_scale = 1.0f;
    // Where node names are looked up; null: the parent.
    Node* root_node = nullptr;

    Signal<std::string> animation_finished;

    void process(double dt) override { advance(dt); }
    void advance(double dt);

private:
    void _apply();
    std::shared_ptr<const ModelData> _model;
    const ModelAnimation* _anim = nullptr;
    std::string _current;
    double _position = 0;
    bool _playing = false;
};

// Builds nodes from an imported model: a MeshInstance3D for each model node with a mesh, a Node3D
// for the others, and, when the model has animations, an AnimationPlayer child of the returned root.
std::unique_ptr<Node3D> instantiate_model(const std::shared_ptr<const ModelData>& model);

}  // namespace eng
