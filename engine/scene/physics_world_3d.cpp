/*
 * Finds the physics world a node belongs to by climbing its parents, and casts rays through it.
 * Nodes with no PhysicsWorld3D above them share one default world, made on first use.
 */
#include "engine/scene/physics_world_3d.h"

#include "engine/scene/physics_body_3d.h"

namespace eng {

namespace {
std::shared_ptr<PhysicsWorld>& default_shared() {
    static auto world = std::make_shared<PhysicsWorld>();
    return world;
}
}  // namespace

PhysicsWorld& PhysicsWorld3D::default_world() { return *default_shared(); }

std::shared_ptr<PhysicsWorld> PhysicsWorld3D::shared_of(const Node* node) {
    for (const Node* n = node; n; n = n->parent())
        if (auto* root = dynamic_cast<const PhysicsWorld3D*>(n)) return root->_world;
    return default_shared();
}

std::optional<RayResult3D> intersect_ray(const Node* context, const Vec3& from, const Vec3& to, uint32_t mask,
                                         const std::vector<const CollisionObject3D*>& exclude) {
    RayQuery query;
    query.from = from;
    query.to = to;
    query.mask = mask;
    // Null entries and bodies with id 0 are passed over.
    for (const CollisionObject3D* body : exclude)
        if (body && body->body_id()) query.exclude.push_back(body->body_id());
    auto hit = PhysicsWorld3D::of(context).intersect_ray(query);
    if (!hit) return std::nullopt;
    // The cast is unchecked: user must hold a CollisionObject3D pointer or null.
    return RayResult3D{hit->position, hit->normal, static_cast<CollisionObject3D*>(hit->user), hit->body};
}

}  // namespace eng
