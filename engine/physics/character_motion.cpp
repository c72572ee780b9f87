#include "engine/physics/character_motion.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

enum class SurfaceKind { Floor, Wall, Ceiling };

SurfaceKind classify(const CharacterSettings& s, const Vec3& normal) {
    float limit = std::cos(s.floor_max_angle) - 1e-4f;
    float along_up = glm::dot(normal, s.up);
    if (along_up >= limit) return SurfaceKind::Floor;
    if (-along_up >= limit) return SurfaceKind::Ceiling;
    return SurfaceKind::Wall;
}

// Pushes the shape out of whatever it overlaps or nearly touches (a body placed on it, a door
// closing on it, a spawn point right on the ground), so that sweeps start from a clean gap.
void recover_from_penetration(const PhysicsWorld& world, const Shape3D& shape, const CharacterSettings& s,
                              Transform3D& at) {
    const float tolerance = 0.2f * s.safe_margin;
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<Contact> found = world.contacts(shape, at, s.mask, s.exclude, s.safe_margin);
        const Contact* deepest = nullptr;
        for (const Contact& c : found)
            if (c.depth + s.safe_margin > tolerance && (!deepest || c.depth > deepest->depth)) deepest = &c;
        if (!deepest) return;
        at.origin += deepest->normal * (deepest->depth + s.safe_margin);
    }
}

// How far to stop short of a hit so that the gap along the surface normal is the safe margin.
float stop_short(const CharacterSettings& s, const Vec3& direction, const Vec3& normal, float travel) {
    float approach = std::max(-glm::dot(direction, normal), 0.05f);
    return std::min(travel, s.safe_margin / approach);
}

void note_contact(const CharacterSettings& s, const SweepHit& hit, SurfaceKind kind, CharacterContacts& out) {
    out.collisions.push_back({hit.point, hit.normal, hit.body, hit.user});
    switch (kind) {
        case SurfaceKind::Floor: out.on_floor = true; out.floor_normal = hit.normal; break;
        case SurfaceKind::Ceiling: out.on_ceiling = true; break;
        case SurfaceKind::Wall: out.on_wall = true; out.wall_normal = hit.normal; break;
    }
}

void snap_to_floor(const PhysicsWorld& world, const Shape3D& shape, const CharacterSettings& s, Transform3D& at,
                   CharacterContacts& out) {
    float reach = s.floor_snap_length + s.safe_margin;
    auto hit = world.sweep(shape, at, -s.up * reach, s.mask, s.exclude);
    if (!hit || classify(s, hit->normal) != SurfaceKind::Floor) return;
    float travel = reach * hit->fraction;
    at.origin -= s.up * (travel - stop_short(s, -s.up, hit->normal, travel));
    note_contact(s, *hit, SurfaceKind::Floor, out);
}

}  // namespace

Vec3 move_and_slide(const PhysicsWorld& world, const Shape3D& shape, const CharacterSettings& s,
                    Transform3D& at, Vec3& velocity, float dt, CharacterContacts& contacts) {
    bool was_on_floor = contacts.on_floor;
    contacts = CharacterContacts();
    Vec3 start = at.origin;
    recover_from_penetration(world, shape, s, at);

    const Vec3 first_motion = velocity * dt;
    Vec3 motion = first_motion;
    for (int slide = 0; slide < s.max_slides; ++slide) {
        float length = glm::length(motion);
        if (length < 1e-6f) break;
        auto hit = world.sweep(shape, at, motion, s.mask, s.exclude);
        if (!hit) {
            at.origin += motion;
            break;
        }
        Vec3 dir = motion / length;
        float travel = length * hit->fraction;
        travel -= stop_short(s, dir, hit->normal, travel);
        at.origin += dir * travel;
        SurfaceKind kind = classify(s, hit->normal);
        note_contact(s, *hit, kind, contacts);

        if (kind == SurfaceKind::Floor && s.floor_stop_on_slope &&
            glm::length(safe_normalize(velocity) + s.up) < 0.01f) {
            velocity = Vec3(0.0f);
            break;
        }
        Vec3 n = hit->normal;
        if (kind == SurfaceKind::Wall && s.floor_block_on_wall && (was_on_floor || contacts.on_floor) &&
            glm::dot(n, s.up) > 0.0f) {
            Vec3 flat = safe_normalize(n - s.up * glm::dot(n, s.up));
            if (flat != Vec3(0.0f)) n = flat;
        }
        Vec3 remaining = dir * (length - travel);
        motion = remaining - n * glm::dot(remaining, n);
        float into = std::min(glm::dot(velocity, n), 0.0f);
        if (kind == SurfaceKind::Wall) {
            // A wall never lifts the body: sliding keeps at most the rise the motion had, and
            // the velocity keeps its own vertical part (a steep slope is not a ramp to the sky).
            float gained = glm::dot(motion, s.up) - std::max(glm::dot(remaining, s.up), 0.0f);
            if (gained > 0.0f) motion -= s.up * gained;
            Vec3 slid = velocity - n * into;
            velocity = s.up * glm::dot(velocity, s.up) + (slid - s.up * glm::dot(slid, s.up));
        } else {
            velocity -= n * into;
        }
        // Bouncing back between two surfaces makes no progress: stop instead of jittering.
        if (glm::dot(motion, first_motion) <= 0.0f) break;
    }

    if (!contacts.on_floor && was_on_floor && glm::dot(velocity, s.up) <= 0.0f && s.floor_snap_length > 0.0f)
        snap_to_floor(world, shape, s, at, contacts);
    return at.origin - start;
}

}  // namespace eng
