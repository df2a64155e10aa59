#include "platform/core/game_object.hpp"

#include "platform/core/scene.hpp"

namespace platform {

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : m_scene(&scene), m_name(std::move(name)), m_isTemplate(isTemplate), m_transform(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::ParentObject() const {
    Transform* p = m_transform.Parent();
    return p ? &p->gameObject() : nullptr;
}

void GameObject::SetActive(bool active) {
    if (active == m_activeSelf) return;
    m_activeSelf = active;
    const GameObject* parent = ParentObject();
    RefreshActive(parent ? parent->m_activeInHierarchy : true);
}

void GameObject::OnParentChanged() {
    const GameObject* parent = ParentObject();
    RefreshActive(parent ? parent->m_activeInHierarchy : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && m_activeSelf;
    if (now != m_activeInHierarchy) {
        m_activeInHierarchy = now;
        if (!m_isTemplate) {
            // Indexing, not iterating: a component's OnEnable may add components to this object.
            for (std::size_t i = 0; i < m_components.size(); ++i) {
                Component* c = m_components[i].get();
                if (c->m_destroyed) continue;
                if (now) {
                    if (!c->m_awake) m_scene->Wake(c);
                    else if (c->m_enabled && !c->m_live) m_scene->Enable(c);
                } else {
                    m_scene->Deactivated(c);
                }
                if (m_activeInHierarchy != now) return;  // a callback switched us again
            }
        }
    }
    // The children as they are now (callbacks of children may re-parent), kept on the scene's scratch
    // stack, which nested calls grow above this call's part and which keeps its memory between calls.
    std::vector<Transform*>& scratch = m_scene->m_activeScratch;
    const std::size_t base = scratch.size();
    const auto& children = m_transform.Children();
    scratch.insert(scratch.end(), children.begin(), children.end());
    const std::size_t end = scratch.size();
    for (std::size_t i = base; i < end; ++i) scratch[i]->gameObject().RefreshActive(m_activeInHierarchy);
    scratch.resize(base);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, std::uint8_t callbacks) {
    Component* raw = component.get();
    Attach(std::move(component), callbacks);
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component, std::uint8_t callbacks) {
    Component* raw = component.get();
    raw->m_gameObject = this;
    raw->m_callbacks = callbacks;
    if (m_isTemplate) NoteTemplateShapeChange();
    m_components.push_back(std::move(component));
    m_scene->Register(raw);
}

}  // namespace platform
