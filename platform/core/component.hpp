// The base of every behaviour attached to a scene object, with the moments the engine calls it at.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace platform {

class Collider2D;
class Collision2D;
class Fields;
class GameObject;
class Scene;
class Transform;

/// Which per-frame moments a component's class overrides; the scene only visits those.
enum Callback : std::uint8_t {
    kUpdate = 1,
    kLateUpdate = 2,
    kAllCallbacks = kUpdate | kLateUpdate,
};

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    Scene& scene() const;
    const std::string& DisplayName() const override;

    /// Switches the per-frame work (Update, LateUpdate) and OnEnable/OnDisable.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, on an active object, and set up (Awake has run).
    bool IsActiveAndEnabled() const { return m_live; }
    /// Takes the component's Update out of the frames, or puts it back in its place (creation order,
    /// this very frame when that place is still to come): for one with nothing to do for a while, such
    /// as a particle system without particles or emission, so the frame does not visit it for nothing.
    void SetUpdating(bool on);
    /// False while taken out by `SetUpdating`.
    bool Updating() const { return m_updating; }

    template <class T>
    T* GetComponent() const;

    /// Starts `routine` at once; it runs up to its first wait. It stops when this component's object
    /// is deactivated or destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    /// Describes the fields and public operations of the class, for scene data, copies and scripts.
    virtual void Describe(Fields& fields);
    /// Holds, ahead of need, the storage that `count` copies of this template's component take when
    /// they wake, beyond what a first copy shows (see `PrepareCopies`). Most take nothing of their own.
    virtual void HoldRoomForCopies(int /*count*/) const {}

    // The moments of the engine. Calls go in creation order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Physics messages, delivered after each physics step.
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}

    /// The callbacks a class overrides, worked out from its type.
    template <class T>
    static constexpr std::uint8_t CallbacksOf() {
        std::uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kLateUpdate;
        return mask;
    }

private:
    friend class GameObject;
    friend class Scene;

    GameObject* m_gameObject = nullptr;
    std::uint64_t m_sequence = 0;  // creation order
    std::uint8_t m_callbacks = kAllCallbacks;
    bool m_enabled = true;
    bool m_awake = false;    // Awake has run
    bool m_live = false;     // OnEnable has run and OnDisable has not since
    bool m_started = false;  // Start has run
    bool m_destroyed = false;
    bool m_hasRoutines = false;
    bool m_updating = true;  // in the scene's Update list, when its class has an Update
};

}  // namespace platform

// A component is always used together with its object.
#include "platform/core/game_object.hpp"
