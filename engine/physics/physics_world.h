#pragma once
// One collision world (Bullet, collision detection only: nothing here simulates dynamics).
// Bodies are static or moved by their owner; each has a collision layer (what it is) and a
// mask (what it sees), both changeable at any time. A query sees a body when the query's mask
// shares a bit with the body's layer.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/shape.h"

class btCollisionObject;
class btCollisionWorld;

namespace eng {

using BodyId = uint32_t;  // 0 is no body

struct BodyShape {
    std::shared_ptr<Shape3D> shape;
    Transform3D local;  // relative to the body
};

struct RayQuery {
    Vec3 from{0.0f}, to{0.0f};
    uint32_t mask = 0xffffffffu;
    std::vector<BodyId> exclude;
};

struct RayHit {
    Vec3 position{0.0f};
    Vec3 normal{0.0f};  // unit, facing the ray's origin side
    float fraction = 0;  // along from -> to
    BodyId body = 0;
    void* user = nullptr;
};

struct SweepHit {
    float fraction = 1;  // of the motion travelled before touching
    Vec3 point{0.0f};
    Vec3 normal{0.0f};   // unit, pointing from the obstacle toward the swept shape
    BodyId body = 0;
    void* user = nullptr;
};

struct Contact {
    Vec3 normal{0.0f};   // unit, pointing from the obstacle toward the tested shape
    float depth = 0;     // positive when the shapes overlap
    BodyId body = 0;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- bodies ---
    // Scale in transforms applies to triangle meshes only: other shapes carry their own sizes.
    BodyId add_body(const Transform3D& transform, std::vector<BodyShape> shapes, uint32_t layer = 1,
                    uint32_t mask = 1, void* user = nullptr);
    void remove_body(BodyId id);
    bool has_body(BodyId id) const { return _bodies.count(id) != 0; }
    int body_count() const { return int(_bodies.size()); }
    void set_body_transform(BodyId id, const Transform3D& transform);
    void set_body_shapes(BodyId id, std::vector<BodyShape> shapes);
    void set_body_layer(BodyId id, uint32_t layer);
    void set_body_mask(BodyId id, uint32_t mask);
    uint32_t body_layer(BodyId id) const;
    uint32_t body_mask(BodyId id) const;
    void* body_user(BodyId id) const;

    // --- queries ---
    // The nearest surface along the segment, or nothing.
    std::optional<RayHit> intersect_ray(const RayQuery& query) const;
    // The first obstacle met by a convex shape (box, sphere, cylinder, capsule, hull) moved
    // along motion from start without turning. Surfaces the motion does not head into are ignored,
    // so a shape resting on the ground can slide along it.
    std::optional<SweepHit> sweep(const Shape3D& shape, const Transform3D& start, const Vec3& motion,
                                  uint32_t mask, const std::vector<BodyId>& exclude = {}) const;
    // Surfaces within margin of the shape (or inside it).
    std::vector<Contact> contacts(const Shape3D& shape, const Transform3D& at, uint32_t mask,
                                  const std::vector<BodyId>& exclude = {}, float margin = 0.0f) const;

private:
    struct Body;
    void _build_objects(Body& body);
    void _drop_objects(Body& body);
    void _place_objects(Body& body);

    std::unique_ptr<btCollisionWorld> _world;
    struct Backend;
    std::unique_ptr<Backend> _backend;
    std::unordered_map<BodyId, std::unique_ptr<Body>> _bodies;
    BodyId _next_id = 1;
};

}  // namespace eng
