// The scene: owns every object in creation order and runs the components' moments of each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/call_list.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/routine.hpp"

namespace platform {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene in play; game code reaches it through the free functions below.
    static Scene* Active();
    void MakeActive();

    /// A new, active object in play (or a dormant template when `asTemplate`).
    GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr, bool asTemplate = false);

    /// An object in play for a copy of `original`: its name, tag, layer and local pose, under `parent`,
    /// with room for as many components and children as the original has.
    GameObject* CreateCopyOf(const GameObject& original, Transform* parent);

    /// Objects and components created between `BeginBatch` and `EndBatch` wake together at the end,
    /// in creation order, after all of them exist and their fields are set.
    void BeginBatch();
    void EndBatch();
    /// Throws away everything created since `BeginBatch`, calling nothing: a load that failed.
    void AbortBatch();

    /// Carried out at the end of the frame, or once `delay` seconds of game time have passed.
    void Destroy(Object* target, float delay = 0);

    GameObject* FindWithTag(std::string_view tag) const;
    /// The first active object with that name (or the first of any, with `includeInactive`).
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    /// Every object in play, inactive ones included, in creation order.
    const std::vector<GameObject*>& AllObjects() const { return m_objects; }
    const std::vector<GameObject*>& Templates() const { return m_templates; }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* o : m_objects) {
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    RoutineScheduler& Routines() { return m_routines; }

    /// Keeps a loaded asset (a sprite, a sound, a data asset) alive as long as the scene.
    Object* Adopt(std::unique_ptr<Object> asset);
    /// Forgets assets adopted after the first `count` (a load that failed).
    void DropAssetsAfter(std::size_t count);
    std::size_t AssetCount() const { return m_assets.size(); }
    /// How many objects and components this scene has made so far: unchanged across a frame that made none.
    std::uint64_t MadeCount() const { return m_nextSequence - 1; }

    // The moments of one frame, in the order the engine calls them.
    void RunStarts();
    void RunUpdates();
    void ResumeRoutines() { m_routines.ResumeWaiting(); }
    void RunLateUpdates();
    void ResumeEndOfFrame() { m_routines.ResumeEndOfFrame(); }
    void ProcessDestroys();

    void ApplicationPause(bool paused);
    void ApplicationQuit();
    /// Destroys everything now (OnDisable, OnDestroy), templates included.
    void Clear();

private:
    friend class GameObject;
    friend class Component;

    void Register(GameObject* object);
    void Register(Component* component);
    void Wake(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void Deactivated(Component* c);
    /// Takes `c` out of the Update list or puts it back in creation order, keeping `RunUpdates`'s place.
    void SetUpdating(Component* c, bool on);
    /// Puts `c` into the per-frame lists it is due in, or takes it out, after its state changed.
    void Refresh(Component* c);
    /// Grows every list ahead of need when a batch of new things has woken (see `detail::KeepRoom`).
    void KeepRoom();
    void DestroyObjectNow(GameObject* object);
    void DestroyComponentNow(Component* component, std::vector<std::unique_ptr<Component>>& freed);
    /// Drops what was destroyed from every list; the storage hands the objects to `freedObjects`.
    void Compact(std::vector<std::unique_ptr<GameObject>>& freedObjects);
    template <class T, class IsGone>
    static void EraseGone(std::vector<T*>& list, const std::vector<T*>& gone, bool sorted, IsGone isGone);

    struct PendingDestroy {
        Object* target;
        std::shared_ptr<Object::Life> life;
        double due;
    };

    std::vector<std::unique_ptr<GameObject>> m_storage;
    std::vector<std::unique_ptr<Object>> m_assets;
    std::vector<GameObject*> m_objects;
    std::vector<GameObject*> m_templates;
    std::vector<Component*> m_allComponents;
    CallList m_updates;
    CallList m_lateUpdates;
    std::vector<Component*> m_pendingStart;
    std::vector<Component*> m_pendingWake;
    std::vector<PendingDestroy> m_destroyQueue;
    // Lists kept for their room between frames, so that destroying needs no new memory of its own.
    std::vector<PendingDestroy> m_dueScratch;
    std::vector<GameObject*> m_subtreeScratch;
    std::vector<GameObject*> m_stackScratch;
    std::vector<std::unique_ptr<GameObject>> m_freedScratch;
    std::vector<Transform*> m_activeScratch;  // GameObject::RefreshActive's children, a stack of calls
    // What was destroyed since the last `Compact`, so that it finds them in the lists without a walk.
    std::vector<GameObject*> m_goneObjects;
    std::vector<Component*> m_goneComponents;
    std::uint64_t m_batchSequenceMark = 0;
    int m_batchDepth = 0;
    std::uint64_t m_nextSequence = 1;
    bool m_needsCompact = false;
    RoutineScheduler m_routines;
};

/// Destroys an object (with its children) or a component of the active scene at the end of the frame.
void Destroy(Object* target, float delay = 0);
/// The first active object carrying the tag in the active scene, or none.
GameObject* FindWithTag(std::string_view tag);

}  // namespace platform
