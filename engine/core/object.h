#pragma once
// Base of everything that can be watched by weak references and own signal connections.
#include <cstdint>
#include <memory>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t object_id() const { return _id; }
    // Expires when the object is destroyed; weak references and signal connections watch it.
    std::weak_ptr<const void> life() const { return _life; }

protected:
    // Ends the object's life for weak references and connections before the base destructor runs,
    // so that what a dying object tears down (its children, its tasks) can no longer reach it.
    void expire_life() { _life.reset(); }

private:
    uint64_t _id;
    std::shared_ptr<const void> _life;
};

// A weak handle: get() is null once the object no longer exists.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _life(object ? object->life() : std::weak_ptr<const void>()), _ptr(object) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return (_ptr && !_life.expired()) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool is_valid() const { return get() != nullptr; }
    void reset() { *this = Ref(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    std::weak_ptr<const void> _life;
    T* _ptr = nullptr;
};

}  // namespace eng
