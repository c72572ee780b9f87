/*
 * Builds a node tree from a model and poses it over time. play() and seek() set the position
 * directly and advance() moves it by the scaled frame time; the three then go through _apply(),
 * which samples the tracks and writes the transforms of the nodes found by name. stop() leaves the
 * pose and position as they are.
 */
#include "engine/scene/animation_player.h"

#include <algorithm>

#include "engine/scene/mesh_instance_3d.h"

namespace eng {

namespace {

Vec3 mix_value(const Vec3& a, const Vec3& b, float t) { return glm::mix(a, b, t); }
Quat mix_value(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, t); }

// Needs at least one key, sorted by time. For keys at 0, 1 and 3 and time 1.5, hi is the key at 3,
// lo the one at 1 and t = 0.25. The two early returns keep hi and lo inside the vector.
template <class T>
T sample(const std::vector<Key<T>>& keys, double time) {
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](double t, const Key<T>& k) { return t < k.time; });
    auto lo = hi - 1;
    double span = hi->time - lo->time;
    float t = span > 0 ? float((time - lo->time) / span) : 0.0f;
    return mix_value(lo->value, hi->value, t);
}

// Depth first, root included: with duplicate names the first match wins.
Node3D* find_named(Node* root, const std::string& name) {
    if (auto* n3 = dynamic_cast<Node3D*>(root); n3 && root->name() == name) return n3;
    for (Node* c : root->children())
        if (Node3D* found = find_named(c, name)) return found;
    return nullptr;
}

std::unique_ptr<Node3D> build_node(const ModelNode& n, const ModelData& model) {
    std::string name = n.name.empty() ? "Node" : n.name;
    std::unique_ptr<Node3D> node;
    if (n.mesh >= 0 && n.mesh < int(model.meshes.size()))
        node = std::make_unique<MeshInstance3D>(name, model.meshes[n.mesh]);
    else
        node = std::make_unique<Node3D>(name);
    node->set_transform(n.transform);
    for (auto& c : n.children) node->add_child(build_node(c, model));
    return node;
}

}  // namespace

bool AnimationPlayer::has_animation(const std::string& name) const {
    return _model && _model->find_animation(name);
}

std::vector<std::string> AnimationPlayer::get_animation_list() const {
    std::vector<std::string> out;
    if (_model)
        for (auto& a : _model->animations) out.push_back(a.name);
    return out;
}

bool AnimationPlayer::play(const std::string& name) {
    const ModelAnimation* a = _model ? _model->find_animation(name) : nullptr;
    // A failed call leaves the running animation untouched.
    if (!a) return false;
    _anim = a;
    _current = name;
    _position = 0;
    _playing = true;
    _apply();
    return true;
}

void AnimationPlayer::stop() { _playing = false; }

void AnimationPlayer::seek(double seconds) {
    if (!_anim) return;
    _position = std::clamp(seconds, 0.0, _anim->length);
    _apply();
}

void AnimationPlayer::advance(double dt) {
    if (!_playing || !_anim) return;
    _position = std::min(_position + dt * speed_scale, _anim->length);
    _apply();
    if (_position >= _anim->length) {
        // Cleared before the signal so that a handler may call play() without its flag being
        // overwritten.
        _playing = false;
        animation_finished.emit(_current);
    }
}

void AnimationPlayer::_apply() {
    Node* root = root_node ? root_node : parent();
    if (!root || !_anim) return;
    for (auto& track : _anim->tracks) {
        Node3D* n = find_named(root, track.node);
        if (!n) continue;
        // Starts from the node's current transform, so a channel without keys keeps its value;
        // quat_cast needs a pure rotation, hence the orthonormalized basis.
        Transform3D t = n->transform();
        Vec3 pos = t.origin, scale = basis_scale(t.basis);
        Quat rot = glm::quat_cast(orthonormalized(t.basis));
        if (!track.positions.empty()) pos = sample(track.positions, _position);
        if (!track.rotations.empty()) rot = glm::normalize(sample(track.rotations, _position));
        if (!track.scales.empty()) scale = sample(track.scales, _position);
        n->set_transform(Transform3D(glm::mat3_cast(rot) * basis_scaled(scale), pos));
    }
}

std::unique_ptr<Node3D> instantiate_model(const std::shared_ptr<const ModelData>& model) {
    if (!model) return nullptr;
    auto root = build_node(model->root, *model);
    // As a child of the root, the player finds its nodes through parent() with root_node left
    // null.
    if (!model->animations.empty()) root->add_child(std::make_unique<AnimationPlayer>(model));
    return root;
}

}  // namespace eng
