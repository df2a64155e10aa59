// Copies of objects and templates: the whole tree with its components, references re-pointed.
#pragma once

#include "platform/core/scene.hpp"

namespace platform {

/// Copies `original` (a template or an object in play) and everything under it into the scene.
/// References inside the copied tree point to the copies; references outside it stay. The copy's
/// world position and z rotation are given; it becomes a child of `parent` when one is given.
GameObject* Instantiate(const GameObject& original, Vector3 position, float rotation, Transform* parent = nullptr);
/// A copy at the original's own local position and rotation, under `parent`.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

/// Makes `count` copies of the template `original` ready to be made without the heap: lays out its
/// copy plan now and holds recycled blocks for them, as many as one copy has taken (none before the
/// first copy). For a component that makes copies later in play (a chest's coins), called as it wakes.
void PrepareCopies(const GameObject& original, int count);

/// Copies the object of `component` and returns the copy's matching component.
template <class T>
T* Instantiate(const T& component, Vector3 position, float rotation, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr);

namespace detail {
/// Copies the tree and returns, through `map`, where each original went.
GameObject* CopyTree(const GameObject& original, Transform* parent, const Component* find, Component** found,
                     const Vector3* position, const float* rotation);
}  // namespace detail

template <class T>
T* Instantiate(const T& component, Vector3 position, float rotation, Transform* parent) {
    Component* found = nullptr;
    detail::CopyTree(component.gameObject(), parent, &component, &found, &position, &rotation);
    return static_cast<T*>(found);
}

template <class T>
T* Instantiate(const T& component, Transform* parent) {
    Component* found = nullptr;
    detail::CopyTree(component.gameObject(), parent, &component, &found, nullptr, nullptr);
    return static_cast<T*>(found);
}

}  // namespace platform
