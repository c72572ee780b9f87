/*
 * Gives each object a fresh id from an atomic counter and its life token.
 */
#include "engine/core/object.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<uint64_t> g_next_id{1};
}

Object::Object() : _id(g_next_id++), _life(std::make_shared<char>(0)) {}

Object::~Object() = default;

}  // namespace eng
