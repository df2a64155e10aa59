// A scene object: name, tag, layer, active flag, a transform and the components it carries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_cast.hpp"
#include "platform/core/object.hpp"
#include "platform/core/transform.hpp"

namespace platform {

class Scene;

/// An object's components, their list's memory recycled as objects come and go.
using ComponentList = std::vector<std::unique_ptr<Component>, detail::PoolAllocator<std::unique_ptr<Component>>>;

class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name, bool isTemplate);
    ~GameObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& DisplayName() const override { return m_name; }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    /// Index of a named layer (see `Layers`).
    int Layer() const { return m_layer; }
    void SetLayer(int layer) {
        if (layer == m_layer) return;
        m_layer = layer;
        ++s_layerChanges;
    }
    /// Counts layer changes of every object, so that physics need not look at each collider's object to
    /// notice the rare one.
    static std::uint64_t LayerChanges() { return s_layerChanges; }
    /// Counts changes to the shape of any template (a component or a child added or taken away), so
    /// that what was laid out for copying one can be trusted in one comparison while this stays put.
    static std::uint64_t TemplateShapeChanges() { return s_templateShapeChanges; }
    static void NoteTemplateShapeChange() { ++s_templateShapeChanges; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene& scene() const { return *m_scene; }
    /// A template (a prefab) is loaded but not in play: it only serves as the original of copies.
    bool IsTemplate() const { return m_isTemplate; }
    GameObject* ParentObject() const;

    /// Adds a component of type T; on an active object outside a loading batch it wakes at once.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = component.get();
        Attach(std::move(component), Component::CallbacksOf<T>());
        return raw;
    }
    /// Adds a component made elsewhere (the type registry's factories).
    Component* AddComponent(std::unique_ptr<Component> component, std::uint8_t callbacks);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->m_destroyed) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->m_destroyed) out.push_back(t);
        return out;
    }
    /// This object first, then its children depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const Transform* child : m_transform.Children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->ParentObject())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const ComponentList& Components() const { return m_components; }

private:
    friend class Scene;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component, std::uint8_t callbacks);
    void OnParentChanged();
    void RefreshActive(bool parentActive);

    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    static inline std::uint64_t s_layerChanges = 0;
    static inline std::uint64_t s_templateShapeChanges = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_isTemplate;
    bool m_destroyedNow = false;
    std::uint64_t m_sequence = 0;
    Transform m_transform;
    ComponentList m_components;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace platform
