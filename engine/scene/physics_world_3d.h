#pragma once
// The collision world of a 3D world. A scene root that is (or derives from) PhysicsWorld3D owns
// one world for every body below it; bodies outside any such root share the default world.
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"

namespace eng {

class CollisionObject3D;

class PhysicsWorld3D : public Node3D {
public:
    PhysicsWorld3D() : Node3D("PhysicsWorld3D") {}
    explicit PhysicsWorld3D(std::string name) : Node3D(std::move(name)) {}

    PhysicsWorld& physics() { return *_world; }
    const PhysicsWorld& physics() const { return *_world; }

    // The world of the nearest PhysicsWorld3D at or above node, else the default world.
    static PhysicsWorld& of(const Node* node) { return *shared_of(node); }
    // Bodies hold their world this way, so that it outlives them whatever the order of destruction.
    static std::shared_ptr<PhysicsWorld> shared_of(const Node* node);
    static PhysicsWorld& default_world();

private:
    std::shared_ptr<PhysicsWorld> _world = std::make_shared<PhysicsWorld>();
};

struct RayResult3D {
    Vec3 position{0.0f};
    Vec3 normal{0.0f};
    CollisionObject3D* collider = nullptr;
    BodyId body = 0;
};

// A ray through the world that context belongs to: the nearest body whose layer shares a bit
// with mask, leaving out the bodies in exclude.
std::optional<RayResult3D> intersect_ray(const Node* context, const Vec3& from, const Vec3& to,
                                         uint32_t mask = 0xffffffffu,
                                         const std::vector<const CollisionObject3D*>& exclude = {});

}  // namespace eng
