// The base of everything the scene owns (objects, components, assets), and the weak reference to it.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/assert.hpp"
#include "platform/core/block_pool.hpp"

namespace platform {

class Object {
public:
    /// Shared by an object and every reference to it; reads false once the object is gone.
    struct Life {
        bool alive = true;
    };

    Object() : m_life(std::allocate_shared<Life>(detail::PoolAllocator<Life>{})) {}
    virtual ~Object() { m_life->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components of pieces and pick-ups come and go all through a run: their memory is
    // recycled by size, so that placing a piece again takes next to nothing from the heap.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void* operator new(std::size_t /*size*/, void* place) noexcept { return place; }
    static void operator delete(void* object, std::size_t size) noexcept { detail::PoolFree(object, size); }

    /// The name written in traces and messages: an object's own name, a component's object's name.
    virtual const std::string& DisplayName() const;

    const std::shared_ptr<Life>& LifeToken() const { return m_life; }

private:
    std::shared_ptr<Life> m_life;
};

/// A weak reference: reads as none once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: none converts implicitly, as in scene data
    Ref(T* target) { Reset(target); }  // NOLINT: a live pointer converts implicitly

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_target(other.m_target), m_life(other.m_life) {}  // NOLINT

    void Reset(T* target = nullptr) {
        m_target = target;
        if (target) m_life = static_cast<const Object*>(target)->LifeToken();
        else m_life.reset();
    }

    T* Get() const { return (m_life && m_life->alive) ? m_target : nullptr; }
    T* operator->() const {
        T* target = Get();
        ARDO_ASSERT(target != nullptr && "a reference to none, or to a destroyed object, was used");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Ref;
    T* m_target = nullptr;
    std::shared_ptr<Object::Life> m_life;
};

}  // namespace platform
