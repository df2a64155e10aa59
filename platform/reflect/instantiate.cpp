#include "platform/reflect/instantiate.hpp"

#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {
namespace {

struct Copied {
    const Component* original;
    Component* copy;
    const TypeInfo* info;
};

GameObject* CopyObject(const GameObject& original, Transform* parent, CloneMap& map, std::vector<Copied>& components) {
    Scene& scene = *Scene::Active();
    GameObject* copy = scene.CreateObject(original.Name(), parent, false);
    copy->SetTag(original.Tag());
    copy->SetLayer(original.Layer());
    copy->transform().SetLocalPosition(original.transform().LocalPosition());
    copy->transform().SetLocalRotation(original.transform().LocalRotation());
    copy->transform().SetLocalScale(original.transform().LocalScale());
    map.Add(&original, copy);
    map.Add(&original.transform(), &copy->transform());
    for (const auto& c : original.Components()) {
        const TypeInfo* info = TypeRegistry::Global().FindFor(*c);
        if (!info || !info->create) {
            Log("Instantiate: a component of " + original.Name() + " has no registered type and is left out");
            continue;
        }
        std::unique_ptr<Object> made = info->create();
        std::unique_ptr<Component> component(static_cast<Component*>(made.release()));
        component->SetEnabled(c->Enabled());
        Component* raw = copy->AddComponent(std::move(component), info->callbacks);
        map.Add(c.get(), raw);
        components.push_back({c.get(), raw, info});
    }
    for (const Transform* child : original.transform().Children()) CopyObject(child->gameObject(), &copy->transform(), map, components);
    // Inactive originals give inactive copies; switching after the children keeps their own flags.
    if (!original.ActiveSelf()) copy->SetActive(false);
    return copy;
}

}  // namespace

namespace detail {

GameObject* CopyTree(const GameObject& original, Transform* parent, const Component* find, Component** found,
                     const Vector3* position, const float* rotation) {
    Scene* scene = Scene::Active();
    if (!scene) return nullptr;
    CloneMap map;
    std::vector<Copied> components;
    scene->BeginBatch();
    GameObject* root = CopyObject(original, nullptr, map, components);
    for (const Copied& c : components) {
        const char* src = static_cast<const char*>(dynamic_cast<const void*>(c.original));
        char* dst = static_cast<char*>(dynamic_cast<void*>(c.copy));
        for (const FieldInfo& f : c.info->fields) f.ops->copy(dst + f.offset, src + f.offset, map);
        if (find && c.original == find && found) *found = c.copy;
    }
    if (parent) root->transform().SetParent(parent, false);
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
    scene->EndBatch();
    return root;
}

}  // namespace detail

GameObject* Instantiate(const GameObject& original, Vector3 position, float rotation, Transform* parent) {
    return detail::CopyTree(original, parent, nullptr, nullptr, &position, &rotation);
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return detail::CopyTree(original, parent, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace platform
