#pragma once
// An imported 3D model as plain data: a tree of named nodes with transforms and meshes (with their
// materials), and node animations by name. The scene module turns it into nodes.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh.h"

namespace eng {

struct ModelNode {
    std::string name;
    Transform3D transform;
    int mesh = -1;  // index into ModelData::meshes (the node's meshes joined as surfaces), -1 for none
    std::vector<ModelNode> children;
};

template <class T>
struct Key {
    double time = 0;
    T value;
};

// Keys of one node, each list sorted by time; an empty list leaves that part of the transform alone.
struct NodeTrack {
    std::string node;
    std::vector<Key<Vec3>> positions;
    std::vector<Key<Quat>> rotations;
    std::vector<Key<Vec3>> scales;
};

struct ModelAnimation {
    std::string name;
    double length = 0;  // seconds
    std::vector<NodeTrack> tracks;
};

struct ModelData {
    ModelNode root;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<ModelAnimation> animations;
    const ModelAnimation* find_animation(const std::string& name) const;
};

}  // namespace eng
