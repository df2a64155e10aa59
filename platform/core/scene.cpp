#include "platform/core/scene.hpp"

#include <algorithm>
#include <bit>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"

namespace platform {
namespace {
Scene* g_active = nullptr;
constexpr std::uint64_t kManyMade = 32;  // objects and components: a piece, not a pick-up

}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
    Clear();
    if (g_active == this) g_active = nullptr;
}

Scene* Scene::Active() { return g_active; }
void Scene::MakeActive() { g_active = this; }

GameObject* Scene::CreateObject(std::string name, Transform* parent, bool asTemplate) {
    auto object = std::make_unique<GameObject>(*this, std::move(name), asTemplate);
    GameObject* raw = object.get();
    m_storage.push_back(std::move(object));
    Register(raw);
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

GameObject* Scene::CreateCopyOf(const GameObject& original, Transform* parent) {
    GameObject* copy = CreateObject(original.m_name, parent, false);
    copy->m_tag = original.m_tag;
    copy->m_layer = original.m_layer;
    copy->m_components.reserve(original.m_components.size());
    Transform& t = copy->m_transform;
    const Transform& from = original.m_transform;
    t.m_children.reserve(from.m_children.size());
    t.SetLocalPosition(from.LocalPosition());
    t.SetLocalRotation(from.LocalRotation());
    t.SetLocalScale(from.LocalScale());
    return copy;
}

void Scene::Register(GameObject* object) {
    object->m_sequence = m_nextSequence++;
    (object->IsTemplate() ? m_templates : m_objects).push_back(object);
}

void Scene::Register(Component* c) {
    c->m_sequence = m_nextSequence++;
    GameObject& o = c->gameObject();
    if (o.IsTemplate()) return;
    m_allComponents.push_back(c);
    if (!o.ActiveInHierarchy()) return;  // wakes at its object's first activation
    if (m_batchDepth > 0) m_pendingWake.push_back(c);
    else Wake(c);
}

void Scene::Wake(Component* c) {
    if (c->m_awake || c->m_destroyed) return;
    c->m_awake = true;
    c->Awake();
    if (c->m_enabled && !c->m_destroyed && c->gameObject().ActiveInHierarchy()) Enable(c);
}

void Scene::Enable(Component* c) {
    if (c->m_live) return;
    c->m_live = true;
    Refresh(c);
    c->OnEnable();
    if (!c->m_started) m_pendingStart.push_back(c);
}

void Scene::Disable(Component* c) {
    if (!c->m_live) return;
    c->m_live = false;
    Refresh(c);
    c->OnDisable();
}

void Scene::Deactivated(Component* c) {
    Disable(c);
    c->StopAllRoutines();
}

Object* Scene::Adopt(std::unique_ptr<Object> asset) {
    m_assets.push_back(std::move(asset));
    return m_assets.back().get();
}

void Scene::DropAssetsAfter(std::size_t count) {
    if (m_assets.size() > count) m_assets.resize(count);
}

void Scene::BeginBatch() {
    if (m_batchDepth++ == 0) m_batchSequenceMark = m_nextSequence;
}

void Scene::EndBatch() {
    if (m_batchDepth == 0 || --m_batchDepth > 0) return;
    // Taken while in use (a waking component may start a batch of its own) and given back for its room.
    std::vector<Component*> pending;
    pending.swap(m_pendingWake);
    for (Component* c : pending) {
        if (!c->m_destroyed && c->gameObject().ActiveInHierarchy()) Wake(c);
    }
    pending.clear();
    if (m_pendingWake.empty()) m_pendingWake.swap(pending);
    // Only a batch that made many things grows the lists, so that a frame making a few (a chest's
    // coins, a mace's dust) never does.
    if (m_batchDepth == 0 && m_nextSequence - m_batchSequenceMark >= kManyMade) KeepRoom();
}

void Scene::KeepRoom() {
    using detail::KeepRoom;
    KeepRoom(m_storage);
    KeepRoom(m_objects);
    KeepRoom(m_allComponents);
    m_updates.KeepRoom();
    m_lateUpdates.KeepRoom();
    KeepRoom(m_pendingStart);
    KeepRoom(m_pendingWake);
    KeepRoom(m_destroyQueue);
    KeepRoom(m_dueScratch);
    KeepRoom(m_subtreeScratch);
    KeepRoom(m_stackScratch);
    KeepRoom(m_freedScratch);
    KeepRoom(m_activeScratch);
    KeepRoom(m_goneObjects);
    KeepRoom(m_goneComponents);
    m_routines.KeepRoom();
    // The piece's own copies may have spent the recycled blocks that a chest or a mace set aside
    // for what it spills: fill the pool's classes again now, while the heap may be asked.
    detail::PoolTopUp();
}

void Scene::AbortBatch() {
    if (m_batchDepth == 0) return;
    m_batchDepth = 0;
    m_pendingWake.clear();
    GameObject::NoteTemplateShapeChange();  // templates of the batch may hang under others
    // Nothing of the batch has woken: drop it silently. Sequence numbers only grow, so the batch is
    // every object numbered from the mark on.
    const std::uint64_t mark = m_batchSequenceMark;
    auto isDropped = [mark](const GameObject* o) { return o->m_sequence >= mark; };
    auto componentDropped = [&](const Component* c) { return isDropped(&c->gameObject()); };
    std::erase_if(m_objects, isDropped);
    std::erase_if(m_templates, isDropped);
    std::erase_if(m_allComponents, componentDropped);
    for (const auto& o : m_storage) {
        if (!isDropped(o.get())) continue;
        if (Transform* p = o->transform().Parent(); p && !isDropped(&p->gameObject()))
            std::erase(p->m_children, &o->transform());
    }
    std::erase_if(m_storage, [&](const auto& o) { return isDropped(o.get()); });
}

void Scene::Destroy(Object* target, float delay) {
    if (!target) return;
    if (!dynamic_cast<GameObject*>(target) && !dynamic_cast<Component*>(target)) {
        Log("Destroy: only scene objects and components can be destroyed");
        return;
    }
    m_destroyQueue.push_back({target, target->LifeToken(), Time::GameTimeExact() + std::max(0.0f, delay)});
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (GameObject* o : m_objects)
        if (o->ActiveInHierarchy() && o->Tag() == tag) return o;
    return nullptr;
}

GameObject* Scene::Find(std::string_view name, bool includeInactive) const {
    for (GameObject* o : m_objects)
        if ((includeInactive || o->ActiveInHierarchy()) && o->Name() == name) return o;
    return nullptr;
}

void Scene::RunStarts() {
    while (!m_pendingStart.empty()) {
        // Taken while in use (a Start may enable more) and given back for its room, as the wakes are.
        std::vector<Component*> batch;
        batch.swap(m_pendingStart);
        std::sort(batch.begin(), batch.end(),
                  [](const Component* a, const Component* b) { return a->m_sequence < b->m_sequence; });
        for (Component* c : batch) {
            if (c->m_started || c->m_destroyed || !c->m_live) continue;
            c->m_started = true;
            Refresh(c);
            c->Start();
        }
        batch.clear();
        if (m_pendingStart.empty()) m_pendingStart.swap(batch);
    }
}

void Scene::Refresh(Component* c) {
    const bool due = c->m_live && c->m_started && !c->m_destroyed && !c->gameObject().IsTemplate();
    const bool update = due && (c->m_callbacks & kUpdate) && c->m_updating;
    const bool late = due && (c->m_callbacks & kLateUpdate);
    if (update) m_updates.Add(c, c->m_sequence);
    else m_updates.Remove(c->m_sequence);
    if (late) m_lateUpdates.Add(c, c->m_sequence);
    else m_lateUpdates.Remove(c->m_sequence);
}

void Scene::SetUpdating(Component* c, bool /*on*/) { Refresh(c); }  // the flag is set already

void Scene::RunUpdates() {
    m_updates.Walk([](Component* c) { c->Update(); });
}

void Scene::RunLateUpdates() {
    m_lateUpdates.Walk([](Component* c) { c->LateUpdate(); });
}

void Scene::ProcessDestroys() {
    if (m_destroyQueue.empty()) return;
    // Most frames only wait on delayed destroys: the queue is split in place into a list kept between
    // frames, so such a frame allocates nothing. The list is taken while in use, in case an OnDestroy
    // comes back here.
    std::vector<PendingDestroy> due;
    due.swap(m_dueScratch);
    std::vector<std::unique_ptr<Component>> freedComponents;
    // OnDestroy may destroy more: keep going until nothing due is left. One pass over the queue
    // splits it, so a thousand destroys in a frame cost a thousand steps, not a million.
    for (;;) {
        const double now = Time::GameTimeExact();
        due.clear();
        std::size_t kept = 0;
        for (PendingDestroy& d : m_destroyQueue) {
            if (!d.life->alive) continue;
            if (d.due <= now + 1e-9) due.push_back(std::move(d));
            else m_destroyQueue[kept++] = std::move(d);
        }
        m_destroyQueue.erase(m_destroyQueue.begin() + static_cast<std::ptrdiff_t>(kept), m_destroyQueue.end());
        if (due.empty()) break;
        for (const PendingDestroy& d : due) {
            if (!d.life->alive) continue;
            if (auto* o = dynamic_cast<GameObject*>(d.target)) {
                if (!o->m_destroyedNow) DestroyObjectNow(o);
            } else if (auto* c = dynamic_cast<Component*>(d.target)) {
                if (!c->m_destroyed) DestroyComponentNow(c, freedComponents);
            }
        }
    }
    due.clear();
    m_dueScratch.swap(due);
    std::vector<std::unique_ptr<GameObject>> freedObjects;
    freedObjects.swap(m_freedScratch);
    Compact(freedObjects);
    // The memory goes last, after every list has forgotten it: components taken off first, as before.
    freedComponents.clear();
    freedObjects.clear();
    m_freedScratch.swap(freedObjects);
}

void Scene::DestroyObjectNow(GameObject* root) {
    // Lists kept between calls for their room, taken while in use since an OnDestroy may come back here.
    std::vector<GameObject*> subtree, stack;
    subtree.swap(m_subtreeScratch);
    stack.swap(m_stackScratch);
    subtree.clear();
    if (Transform* parent = root->transform().m_parent; root->IsTemplate() || (parent && parent->gameObject().IsTemplate()))
        GameObject::NoteTemplateShapeChange();
    stack.push_back(root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        const auto& children = o->transform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* o : subtree) {
        o->m_destroyedNow = true;
        m_goneObjects.push_back(o);
        for (auto& c : o->m_components) Deactivated(c.get());
    }
    for (GameObject* o : subtree) {
        for (auto& c : o->m_components) {
            if (c->m_destroyed) continue;
            c->m_destroyed = true;
            m_goneComponents.push_back(c.get());
            if (c->m_awake) c->OnDestroy();
        }
    }
    if (Transform* parent = root->transform().m_parent) {
        std::erase(parent->m_children, &root->transform());
        root->transform().m_parent = nullptr;
    }
    // The storage lets go of the subtree in `Compact`, in one pass for all that went this frame.
    m_needsCompact = true;
    subtree.clear();
    m_subtreeScratch.swap(subtree);
    m_stackScratch.swap(stack);
}

void Scene::DestroyComponentNow(Component* c, std::vector<std::unique_ptr<Component>>& freed) {
    if (c->gameObject().IsTemplate()) GameObject::NoteTemplateShapeChange();
    Deactivated(c);
    c->m_destroyed = true;
    m_goneComponents.push_back(c);
    if (c->m_awake) c->OnDestroy();
    auto& list = c->gameObject().m_components;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        freed.push_back(std::move(*it));
        list.erase(it);
    }
    m_needsCompact = true;
}

namespace {
/// Whether `gone` things are fewer than binary searches in a list of `size` can find for less than
/// one walk of it reads: each search reads about log2(size) entries.
bool Few(std::size_t gone, std::size_t size) { return gone * static_cast<std::size_t>(std::bit_width(size)) <= size; }

/// The first entry of [from, end) not `before` `sequence`. Every probe reads a cold object, and the
/// things gone in a frame are mostly neighbours (an object's components, a coin's children): after
/// the first search, the entries right after the last one found are tried first, then ever longer
/// steps, so that a neighbour costs a read or two rather than a whole binary search.
template <class It, class Before>
It FindFrom(It from, It end, std::uint64_t sequence, Before before, bool nearLast) {
    if (!nearLast) return std::lower_bound(from, end, sequence, before);
    It low = from, high = from;
    for (std::ptrdiff_t step = 1; high != end && before(*high, sequence); step *= 2) {
        low = high + 1;
        high = end - high > step ? high + step : end;
    }
    return std::lower_bound(low, high, sequence, before);
}
}  // namespace

/// Drops the `gone` things from `list`. When they are few and sorted by sequence number (the list is in
/// creation order), each is found by a binary search and only the part of the list after the first of
/// them moves up, so that a frame taking a coin away does not read every component of the scene;
/// otherwise `isGone` walks the list.
template <class T, class IsGone>
void Scene::EraseGone(std::vector<T*>& list, const std::vector<T*>& gone, bool sorted, IsGone isGone) {
    const std::size_t n = list.size();
    if (gone.empty() || n == 0) return;
    if (!sorted || !Few(gone.size(), n)) {
        std::erase_if(list, isGone);
        return;
    }
    auto before = [](const T* entry, std::uint64_t sequence) { return entry->m_sequence < sequence; };
    auto from = list.begin(), to = list.end();  // entries from `from` on are as they were
    for (const T* g : gone) {
        const auto at = FindFrom(from, list.end(), g->m_sequence, before, from != list.begin());
        if (at == list.end() || *at != g) continue;  // not in this list
        to = to == list.end() ? at : std::copy(from, at, to);
        from = at + 1;
    }
    if (to != list.end()) list.erase(std::copy(from, list.end(), to), list.end());
}

void Scene::Compact(std::vector<std::unique_ptr<GameObject>>& freedObjects) {
    if (!m_needsCompact) return;
    m_needsCompact = false;
    // Only few are worth sorting: many (a piece, a shut-down) go by walks, which need no order.
    auto bySequence = [](const auto* a, const auto* b) { return a->m_sequence < b->m_sequence; };
    const bool fewComponents = Few(m_goneComponents.size(), m_allComponents.size());
    const bool fewObjects = Few(m_goneObjects.size(), m_storage.size());
    if (fewComponents) std::sort(m_goneComponents.begin(), m_goneComponents.end(), bySequence);
    if (fewObjects) std::sort(m_goneObjects.begin(), m_goneObjects.end(), bySequence);
    auto gone = [](const Component* c) { return c->m_destroyed; };
    EraseGone(m_allComponents, m_goneComponents, fewComponents, gone);
    std::erase_if(m_pendingStart, gone);
    std::erase_if(m_pendingWake, gone);
    auto objectGone = [](const GameObject* o) { return o->m_destroyedNow; };
    EraseGone(m_objects, m_goneObjects, fewObjects, objectGone);
    EraseGone(m_templates, m_goneObjects, fewObjects, objectGone);
    // The storage hands the objects over in creation order, as the walk does, closing up behind each;
    // what lies before the first of them is not touched.
    if (fewObjects) {
        auto from = m_storage.begin(), to = m_storage.end();  // entries from `from` on are as they were
        for (GameObject* o : m_goneObjects) {
            const auto at = FindFrom(from, m_storage.end(), o->m_sequence,
                                     [](const auto& p, std::uint64_t sequence) { return p->m_sequence < sequence; },
                                     from != m_storage.begin());
            if (at == m_storage.end() || at->get() != o) continue;
            to = to == m_storage.end() ? at : std::move(from, at, to);
            freedObjects.push_back(std::move(*at));
            from = at + 1;
        }
        if (to != m_storage.end()) m_storage.erase(std::move(from, m_storage.end(), to), m_storage.end());
    } else {
        for (auto& o : m_storage)
            if (o->m_destroyedNow) freedObjects.push_back(std::move(o));
        std::erase(m_storage, nullptr);
    }
    m_goneComponents.clear();
    m_goneObjects.clear();
}

void Scene::ApplicationPause(bool paused) {
    for (std::size_t i = 0; i < m_allComponents.size(); ++i) {
        Component* c = m_allComponents[i];
        if (c->m_live) c->OnApplicationPause(paused);
    }
}

void Scene::ApplicationQuit() {
    for (std::size_t i = 0; i < m_allComponents.size(); ++i) {
        Component* c = m_allComponents[i];
        if (c->m_live) c->OnApplicationQuit();
    }
}

void Scene::Clear() {
    GameObject::NoteTemplateShapeChange();
    m_routines.Clear();
    std::vector<std::unique_ptr<GameObject>> freedObjects;
    std::vector<std::unique_ptr<Component>> freedComponents;
    std::vector<GameObject*> roots;
    for (GameObject* o : m_objects)
        if (!o->transform().Parent()) roots.push_back(o);
    for (GameObject* o : roots)
        if (!o->m_destroyedNow) DestroyObjectNow(o);
    m_destroyQueue.clear();
    Compact(freedObjects);
    m_routines.Clear();
    freedObjects.clear();
    // Templates never woke: they go without callbacks. Children before parents keeps links valid.
    for (auto it = m_storage.rbegin(); it != m_storage.rend(); ++it) {
        (*it)->m_components.clear();
    }
    m_storage.clear();
    m_objects.clear();
    m_templates.clear();
    m_allComponents.clear();
    m_updates.Clear();
    m_lateUpdates.Clear();
    m_pendingStart.clear();
    m_pendingWake.clear();
    m_assets.clear();
}

void Destroy(Object* target, float delay) {
    if (!target) return;
    if (auto* o = dynamic_cast<GameObject*>(target)) o->scene().Destroy(target, delay);
    else if (auto* c = dynamic_cast<Component*>(target)) c->scene().Destroy(target, delay);
    else if (Scene* s = Scene::Active()) s->Destroy(target, delay);
}

GameObject* FindWithTag(std::string_view tag) {
    Scene* s = Scene::Active();
    return s ? s->FindWithTag(tag) : nullptr;
}

}  // namespace platform
