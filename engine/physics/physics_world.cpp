/*
 * Keeps a set of bodies in a Bullet collision world and answers ray, sweep and contact queries
 * against them; nothing here steps a simulation. A body's record owns one Bullet object per
 * non-null shape, and each object points back at its record, which is how a query gets from a
 * Bullet hit to a body id, layer and user pointer. Changing a transform re-places the objects,
 * while changing the shapes drops and rebuilds them. Queries share one filter, accepts, which
 * reads the record at the time of the query.
 */
#include "engine/physics/physics_world.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/physics/bullet_convert.h"

namespace eng {

// The Bullet objects hold this record's address as their user pointer, so it must stay at one
// place in memory while they exist. It lives on the heap, and moving its unique_ptr into the map
// does not move it.
struct PhysicsWorld::Body {
    BodyId id = 0;
    Transform3D transform;
    std::vector<BodyShape> shapes;
    uint32_t layer = 1, mask = 1;
    void* user = nullptr;
    // Runs parallel to scaled: both have one slot per non-null shape, in the order of shapes.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Per object: the scaled view of a shared triangle mesh, made when the placement has a scale.
    std::vector<std::unique_ptr<btScaledBvhTriangleMeshShape>> scaled;
};

struct PhysicsWorld::Backend {
    // Declared before the dispatcher, which is constructed with its address.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
};

namespace {

// Each Bullet object points at its body record (whose type is private to the world, hence the
// templates on it below).
template <class BodyT>
bool accepts(const btCollisionObject* object, uint32_t mask, const std::vector<BodyId>& exclude) {
    // The query's mask is tested against the body's layer: layer 4 with mask 6 gives 4 and passes,
    // layer 1 gives 0 and fails. Objects without a record are refused, so the ray and sweep code
    // may use the record of a hit without a null check.
    auto* body = static_cast<const BodyT*>(object->getUserPointer());
    if (!body || (body->layer & mask) == 0) return false;
    return std::find(exclude.begin(), exclude.end(), body->id) == exclude.end();
}

}  // namespace

PhysicsWorld::PhysicsWorld() : _backend(std::make_unique<Backend>()) {
    _world = std::make_unique<btCollisionWorld>(&_backend->dispatcher, &_backend->broadphase, &_backend->config);
}

PhysicsWorld::~PhysicsWorld() {
    // The objects must leave while the world still exists, and the world must go before the
    // backend, whose dispatcher and broadphase it points to.
    for (auto& [id, body] : _bodies) _drop_objects(*body);
    _world.reset();
}

BodyId PhysicsWorld::add_body(const Transform3D& transform, std::vector<BodyShape> shapes, uint32_t layer,
                              uint32_t mask, void* user) {
    auto body = std::make_unique<Body>();
    body->id = _next_id++;
    body->transform = transform;
    body->shapes = std::move(shapes);
    body->layer = layer;
    body->mask = mask;
    body->user = user;
    _build_objects(*body);
    BodyId id = body->id;
    _bodies.emplace(id, std::move(body));
    return id;
}

void PhysicsWorld::remove_body(BodyId id) {
    auto it = _bodies.find(id);
    if (it == _bodies.end()) return;
    _drop_objects(*it->second);
    _bodies.erase(it);
}

void PhysicsWorld::_build_objects(Body& body) {
    for (const BodyShape& bs : body.shapes) {
        if (!bs.shape) continue;
        auto object = std::make_unique<btCollisionObject>();
        // Bullet keeps a bare pointer to the shape, so the entry in body.shapes has to stay for as
        // long as the object does.
        object->setCollisionShape(bs.shape->bullet());
        object->setUserPointer(&body);
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Queries filter by our own layers; the broadphase never pairs objects (no dynamics).
        _world->addCollisionObject(object.get(), 1, 0);
        body.objects.push_back(std::move(object));
        body.scaled.emplace_back();
    }
    _place_objects(body);
}

void PhysicsWorld::_drop_objects(Body& body) {
    // Each object is taken out of the world before it is destroyed, and the objects go before the
    // scaled shapes they may point to.
    for (auto& object : body.objects) _world->removeCollisionObject(object.get());
    body.objects.clear();
    body.scaled.clear();
}

void PhysicsWorld::_place_objects(Body& body) {
    // Advances only for non-null shapes, as _build_objects does: shapes A, null, B use slots 0 and
    // 1. Counting the null would pair B with a slot that does not exist.
    size_t next = 0;
    for (const BodyShape& bs : body.shapes) {
        if (!bs.shape) continue;
        auto& scaled = body.scaled[next];
        btCollisionObject* object = body.objects[next++].get();
        Transform3D placed = body.transform * bs.local * Transform3D(bs.shape->bullet_offset());
        Vec3 scale = basis_scale(placed.basis);
        // Meshes (base pieces, imported models) follow the scale of their placement; other
        // shapes carry their own sizes.
        if (bs.shape->kind() == Shape3D::Kind::TriangleMesh && (scaled || glm::any(glm::greaterThan(
                                                                             glm::abs(scale - 1.0f), Vec3(1e-4f))))) {
            // Once made, the scaled view stays in use even if the scale returns to 1, because the
            // object now points at it; the call below then simply sets its scaling back to 1.
            if (!scaled) {
                auto* mesh = static_cast<btBvhTriangleMeshShape*>(bs.shape->bullet());
                scaled = std::make_unique<btScaledBvhTriangleMeshShape>(mesh, to_bt(scale));
                object->setCollisionShape(scaled.get());
            }
            scaled->setLocalScaling(to_bt(scale));
        }
        // This conversion drops the scale, which is why a mesh has to get it through its shape.
        object->setWorldTransform(to_bt(placed));
        // Comes after the shape and transform are set, since the broadphase box is computed from
        // both; with an old box, queries could miss the body.
        _world->updateSingleAabb(object);
    }
}

void PhysicsWorld::set_body_transform(BodyId id, const Transform3D& transform) {
    auto it = _bodies.find(id);
    if (it == _bodies.end()) return;
    it->second->transform = transform;
    _place_objects(*it->second);
}

void PhysicsWorld::set_body_shapes(BodyId id, std::vector<BodyShape> shapes) {
    auto it = _bodies.find(id);
    if (it == _bodies.end()) return;
    // The old objects go first, while the old shapes they point to are still held by the record.
    _drop_objects(*it->second);
    it->second->shapes = std::move(shapes);
    _build_objects(*it->second);
}

void PhysicsWorld::set_body_layer(BodyId id, uint32_t layer) {
    // No Bullet object needs an update: the next query reads the new layer from the record.
    if (auto it = _bodies.find(id); it != _bodies.end()) it->second->layer = layer;
}

void PhysicsWorld::set_body_mask(BodyId id, uint32_t mask) {
    // Stored for body_mask to return; the queries here filter on the body's layer instead.
    if (auto it = _bodies.find(id); it != _bodies.end()) it->second->mask = mask;
}

uint32_t PhysicsWorld::body_layer(BodyId id) const {
    auto it = _bodies.find(id);
    return it == _bodies.end() ? 0 : it->second->layer;
}

uint32_t PhysicsWorld::body_mask(BodyId id) const {
    auto it = _bodies.find(id);
    return it == _bodies.end() ? 0 : it->second->mask;
}

void* PhysicsWorld::body_user(BodyId id) const {
    auto it = _bodies.find(id);
    return it == _bodies.end() ? nullptr : it->second->user;
}

// --- queries ---

namespace {

template <class BodyT>
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    uint32_t mask;
    const std::vector<BodyId>& exclude;
    RayCallback(const btVector3& from, const btVector3& to, uint32_t m, const std::vector<BodyId>& ex)
        : ClosestRayResultCallback(from, to), mask(m), exclude(ex) {}
    // Replaces Bullet's own group and mask test, which would reject these objects because they
    // were added with mask 0.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return accepts<BodyT>(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, exclude);
    }
};

template <class BodyT>
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    uint32_t mask;
    const std::vector<BodyId>& exclude;
    btVector3 motion;
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t m, const std::vector<BodyId>& ex)
        : ClosestConvexResultCallback(from, to), mask(m), exclude(ex), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return accepts<BodyT>(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, exclude);
    }
    // Drops hits whose normal does not oppose the motion, by returning the current closest
    // fraction so that the search goes on unchanged. Moving along (1, 0, 0) over a floor with
    // normal (0, 1, 0) gives a dot product of 0, so the floor is ignored; without this, a shape
    // resting on it could be stopped at once.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override {
        btVector3 normal = normal_in_world
                               ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A surface the motion leaves or runs along does not stop it.
        if (normal.dot(motion) >= -1e-7f * motion.length()) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normal_in_world);
    }
};

template <class BodyT>
struct ContactCallback : btCollisionWorld::ContactResultCallback {
    uint32_t mask;
    const std::vector<BodyId>& exclude;
    const btCollisionObject* probe;
    float margin;
    std::vector<Contact> found;
    ContactCallback(uint32_t m, const std::vector<BodyId>& ex, const btCollisionObject* p, float mg)
        : mask(m), exclude(ex), probe(p), margin(mg) {
        // Raises Bullet's threshold so that surfaces separated by a gap of up to the margin are
        // reported too, not just overlapping ones.
        m_closestDistanceThreshold = mg;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return accepts<BodyT>(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, exclude);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > margin) return 0;
        bool probe_is_a = a->getCollisionObject() == probe;
        const btCollisionObject* other = probe_is_a ? b->getCollisionObject() : a->getCollisionObject();
        // Bullet's normal points from b towards a, and the probe may be either, so the sign is
        // flipped when needed to make it point from the other body towards the probe.
        btVector3 n = probe_is_a ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        auto* body = static_cast<const BodyT*>(other->getUserPointer());
        // Depth is the negated distance, so a gap of 0.003 gives -0.003. recover_from_penetration,
        // with a margin of 0.005, then pushes by -0.003 + 0.005 = 0.002, which restores the full
        // gap.
        found.push_back({safe_normalize(from_bt(n)), -point.getDistance(), body ? body->id : 0});
        return 0;
    }
};

}  // namespace

std::optional<RayHit> PhysicsWorld::intersect_ray(const RayQuery& query) const {
    if (query.from == query.to) return std::nullopt;
    btVector3 from = to_bt(query.from), to = to_bt(query.to);
    RayCallback<Body> cb(from, to, query.mask, query.exclude);
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    _world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RayHit hit;
    hit.fraction = cb.m_closestHitFraction;
    hit.position = glm::mix(query.from, query.to, hit.fraction);
    hit.normal = safe_normalize(from_bt(cb.m_hitNormalWorld));
    // Makes the normal face back along the ray, whichever side of a triangle was hit.
    if (glm::dot(hit.normal, query.to - query.from) > 0) hit.normal = -hit.normal;
    auto* body = static_cast<const Body*>(cb.m_collisionObject->getUserPointer());
    hit.body = body->id;
    hit.user = body->user;
    return hit;
}

std::optional<SweepHit> PhysicsWorld::sweep(const Shape3D& shape, const Transform3D& start, const Vec3& motion,
                                            uint32_t mask, const std::vector<BodyId>& exclude) const {
    // Bullet can only sweep convex shapes, so a triangle mesh yields no hit, just as a zero motion
    // does.
    auto* convex = dynamic_cast<btConvexShape*>(shape.bullet());
    if (!convex || motion == Vec3(0.0f)) return std::nullopt;
    // Both ends share the start's rotation: the shape is moved without turning.
    btTransform from = to_bt(start), to = from;
    to.setOrigin(from.getOrigin() + to_bt(motion));
    SweepCallback<Body> cb(from.getOrigin(), to.getOrigin(), mask, exclude);
    _world->convexSweepTest(convex, from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    SweepHit hit;
    hit.fraction = std::clamp(float(cb.m_closestHitFraction), 0.0f, 1.0f);
    hit.point = from_bt(cb.m_hitPointWorld);
    hit.normal = safe_normalize(from_bt(cb.m_hitNormalWorld));
    auto* body = static_cast<const Body*>(cb.m_hitCollisionObject->getUserPointer());
    hit.body = body->id;
    hit.user = body->user;
    return hit;
}

std::vector<Contact> PhysicsWorld::contacts(const Shape3D& shape, const Transform3D& at, uint32_t mask,
                                            const std::vector<BodyId>& exclude, float margin) const {
    // A temporary object that is never added to the world, so it cannot turn up in other queries.
    // One body may give several contacts, and they come back unsorted.
    btCollisionObject probe;
    probe.setCollisionShape(shape.bullet());
    probe.setWorldTransform(to_bt(at * Transform3D(shape.bullet_offset())));
    ContactCallback<Body> cb(mask, exclude, &probe, margin);
    _world->contactTest(&probe, cb);
    return std::move(cb.found);
}

}  // namespace eng
