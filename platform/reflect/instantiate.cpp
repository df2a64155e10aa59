#include "platform/reflect/instantiate.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/block_pool.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {
namespace {

/// The field types that copy by plain assignment, told apart by their operations.
enum class PlainKind : std::uint8_t { None, Bool, Int, Float, Vector2, Vector3, Color };

PlainKind PlainKindOf(const FieldOps* ops) {
    if (ops == OpsFor<bool>()) return PlainKind::Bool;
    if (ops == OpsFor<int>()) return PlainKind::Int;
    if (ops == OpsFor<float>()) return PlainKind::Float;
    if (ops == OpsFor<Vector2>()) return PlainKind::Vector2;
    if (ops == OpsFor<Vector3>()) return PlainKind::Vector3;
    if (ops == OpsFor<Color>()) return PlainKind::Color;
    return PlainKind::None;
}

template <class T>
void Assign(char* dst, const char* src) {
    *reinterpret_cast<T*>(dst) = *reinterpret_cast<const T*>(src);
}

/// A described field, copied by plain assignment when its type is a plain value, so that most
/// fields of a copy cost no call through the type's operations.
struct PlanField {
    std::ptrdiff_t offset;
    const FieldOps* ops;
    PlainKind plain;
};

void CopyField(const PlanField& field, char* dst, const char* src, const CloneMap& map) {
    switch (field.plain) {
        case PlainKind::Bool: return Assign<bool>(dst, src);
        case PlainKind::Int: return Assign<int>(dst, src);
        case PlainKind::Float: return Assign<float>(dst, src);
        case PlainKind::Vector2: return Assign<Vector2>(dst, src);
        case PlainKind::Vector3: return Assign<Vector3>(dst, src);
        case PlainKind::Color: return Assign<Color>(dst, src);
        case PlainKind::None: break;
    }
    field.ops->copy(dst, src, map);
}

/// A tree to copy, laid out once: its objects in the order copies are made, each component's class
/// and where its fields lie, and every original in address order with the place its copy will take.
/// Templates keep theirs between copies, so a copy looks nothing up by type or by name and sorts
/// nothing; before each use the plan is checked against the tree as it is now.
class CopyPlan {
public:
    /// Lays out the tree under `root`.
    void Build(const GameObject& root);
    bool Alive() const { return m_rootLife && m_rootLife->alive; }
    /// Whether the tree under `root` still has exactly the objects, components and classes laid out.
    bool Matches(const GameObject& root);
    GameObject* Copy(Transform* parent, const Component* find, Component** found, const Vector3* position,
                     const float* rotation);
    /// Makes room for a copy's own bookkeeping, and holds free recycled blocks for `count` copies, as
    /// many as the most one copy has taken.
    void Reserve(int count);

private:
    struct PlanObject {
        const GameObject* original;
        std::uint32_t parent;          // index in m_objects; the root's is its own
        std::uint32_t childIndex;      // among its parent's children
        std::uint32_t children;
        std::uint32_t firstComponent;  // index in m_components
        std::uint32_t components;
        std::uint32_t end;             // one past the last object below it
        std::uint32_t slot;            // of the copy; its transform's is next, then its components'
    };
    struct PlanComponent {
        const Component* original;
        const std::type_info* type;
        const TypeInfo* info;           // none: left out of copies
        std::ptrdiff_t fieldsFromObject;  // where the described fields' offsets count from, seen from the Object
        std::uint32_t firstField;       // index in m_fields
    };

    std::shared_ptr<Object::Life> m_rootLife;
    std::vector<PlanObject> m_objects;
    std::vector<PlanComponent> m_components;
    std::vector<PlanField> m_fields;  // each component's in turn
    std::vector<std::pair<const Object*, std::uint32_t>> m_byOriginal;  // sorted by original
    std::size_t m_slots = 0;
    // The count of template shape changes when the tree was last seen to match; trusted only when
    // every object of the tree is a template, whose changes that count sees.
    std::uint64_t m_shape = 0;
    bool m_allTemplates = false;
    std::vector<std::pair<const TypeInfo*, const std::type_info*>> m_classes;  // each once, by address
    // The classes met while laying out, each looked up in the registry once: a piece has a few
    // classes over many components.
    std::vector<std::pair<const std::type_info*, const TypeInfo*>> m_known;
    const TypeInfo* InfoFor(const std::type_info& type);
    // The recycled blocks, by size class, the most one copy took (its objects, components, their
    // storage, and whatever they took when they woke).
    std::array<std::uint32_t, detail::kPoolClasses> m_blocksPerCopy{};
    // Kept for their room between copies.
    std::vector<Object*> m_made;
    std::vector<const GameObject*> m_seen;
    std::vector<std::uint32_t> m_open;
    CloneMap m_map;
};

void CopyPlan::Build(const GameObject& root) {
    m_rootLife = root.LifeToken();
    m_objects.clear();
    m_components.clear();
    m_fields.clear();
    m_byOriginal.clear();
    m_slots = 0;
    // Depth first, children in order: the order the copies are made in.
    struct Visit {
        const GameObject* object;
        std::uint32_t parent;
        std::uint32_t childIndex;
    };
    // Counted first, so that the lists are made once at their size rather than grown piece by piece.
    std::size_t objects = 0, components = 0;
    std::vector<Visit> visits{{&root, 0, 0}};
    while (!visits.empty()) {
        const GameObject* object = visits.back().object;
        visits.pop_back();
        ++objects;
        components += object->Components().size();
        for (const Transform* child : object->transform().Children()) visits.push_back({&child->gameObject(), 0, 0});
    }
    m_objects.reserve(objects);
    m_components.reserve(components);
    m_byOriginal.reserve(2 * objects + components);
    m_known.clear();
    visits.push_back({&root, 0, 0});
    while (!visits.empty()) {
        const Visit v = visits.back();
        visits.pop_back();
        const auto index = static_cast<std::uint32_t>(m_objects.size());
        const auto& children = v.object->transform().Children();
        const auto& components = v.object->Components();
        m_objects.push_back({v.object, v.object == &root ? index : v.parent, v.childIndex,
                             static_cast<std::uint32_t>(children.size()),
                             static_cast<std::uint32_t>(m_components.size()),
                             static_cast<std::uint32_t>(components.size()), 1, static_cast<std::uint32_t>(m_slots)});
        m_byOriginal.push_back({v.object, static_cast<std::uint32_t>(m_slots)});
        m_byOriginal.push_back({&v.object->transform(), static_cast<std::uint32_t>(m_slots + 1)});
        m_slots += 2;
        for (const auto& c : components) {
            const std::type_info& type = typeid(*c);
            const TypeInfo* info = InfoFor(type);
            const char* object = reinterpret_cast<const char*>(static_cast<const Object*>(c.get()));
            const char* whole = static_cast<const char*>(dynamic_cast<const void*>(c.get()));
            m_components.push_back({c.get(), &type, info, object - whole, static_cast<std::uint32_t>(m_fields.size())});
            if (info)
                for (const FieldInfo& f : info->fields) m_fields.push_back({f.offset, f.ops, PlainKindOf(f.ops)});
            m_byOriginal.push_back({c.get(), static_cast<std::uint32_t>(m_slots++)});
        }
        for (std::size_t k = children.size(); k-- > 0;)
            visits.push_back({&children[k]->gameObject(), index, static_cast<std::uint32_t>(k)});
    }
    // Each object's extent below it, from the leaves up.
    for (std::size_t i = m_objects.size(); i-- > 1;) m_objects[m_objects[i].parent].end += m_objects[i].end;
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i].end += static_cast<std::uint32_t>(i);
    std::sort(m_byOriginal.begin(), m_byOriginal.end());
    m_classes.clear();
    for (const PlanComponent& c : m_components) m_classes.emplace_back(c.info, c.type);
    std::sort(m_classes.begin(), m_classes.end());
    m_classes.erase(std::unique(m_classes.begin(), m_classes.end()), m_classes.end());
    m_allTemplates = std::all_of(m_objects.begin(), m_objects.end(),
                                 [](const PlanObject& p) { return p.original->IsTemplate(); });
    m_shape = GameObject::TemplateShapeChanges();
}

const TypeInfo* CopyPlan::InfoFor(const std::type_info& type) {
    for (const auto& [known, info] : m_known)
        if (known == &type) return info;
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (info && !info->create) info = nullptr;
    m_known.emplace_back(&type, info);
    return info;
}

bool CopyPlan::Matches(const GameObject& root) {
    if (!Alive() || m_objects.empty() || m_objects[0].original != &root) return false;
    if (m_allTemplates && m_shape == GameObject::TemplateShapeChanges()) {
        // No template has gained or lost a component or a child since the layout: only a class
        // registered again under its name could have changed what a copy makes.
        for (const auto& [info, type] : m_classes)
            if (!info || info->type != std::type_index(*type)) return false;
        return true;
    }
    // Only objects reached from the live root are looked at: one that was destroyed is never read.
    m_seen.resize(m_objects.size());
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const PlanObject& p = m_objects[i];
        const GameObject* object = &root;
        if (i > 0) {
            const auto& siblings = m_seen[p.parent]->transform().Children();
            object = &siblings[p.childIndex]->gameObject();
            if (object != p.original) return false;
        }
        m_seen[i] = object;
        if (object->transform().Children().size() != p.children) return false;
        const auto& components = object->Components();
        if (components.size() != p.components) return false;
        for (std::uint32_t k = 0; k < p.components; ++k) {
            const PlanComponent& c = m_components[p.firstComponent + k];
            // A class registered again under its name may now make another class: look it up afresh.
            if (components[k].get() != c.original || &typeid(*components[k]) != c.type || !c.info ||
                c.info->type != std::type_index(*c.type))
                return false;
        }
    }
    m_shape = GameObject::TemplateShapeChanges();
    return true;
}

GameObject* CopyPlan::Copy(Transform* parent, const Component* find, Component** found, const Vector3* position,
                           const float* rotation) {
    Scene& scene = *Scene::Active();
    // Nothing in play reads a template, so by the time a piece is placed its memory has gone cold:
    // asking for every original at once lets those misses overlap instead of coming one by one.
    for (const auto& entry : m_byOriginal) __builtin_prefetch(entry.first);
    const detail::PoolTally tally;
    m_made.assign(m_slots, nullptr);
    m_open.clear();
    scene.BeginBatch();
    // Inactive originals give inactive copies, switched after everything below them is made so that
    // the children keep their own flags: each object is closed once the copies pass its extent.
    auto close = [&](std::uint32_t i) {
        if (!m_objects[i].original->ActiveSelf()) static_cast<GameObject*>(m_made[m_objects[i].slot])->SetActive(false);
    };
    for (std::uint32_t i = 0; i < m_objects.size(); ++i) {
        const PlanObject& p = m_objects[i];
        while (!m_open.empty() && m_objects[m_open.back()].end <= i) {
            close(m_open.back());
            m_open.pop_back();
        }
        Transform* under = i == 0 ? nullptr : &static_cast<GameObject*>(m_made[m_objects[p.parent].slot])->transform();
        GameObject* copy = scene.CreateCopyOf(*p.original, under);
        m_made[p.slot] = copy;
        m_made[p.slot + 1] = &copy->transform();
        for (std::uint32_t k = 0; k < p.components; ++k) {
            const PlanComponent& c = m_components[p.firstComponent + k];
            if (!c.info) {
                Log("Instantiate: a component of " + p.original->Name() + " has no registered type and is left out");
                continue;
            }
            std::unique_ptr<Object> made = c.info->create();
            std::unique_ptr<Component> component(static_cast<Component*>(made.release()));
            component->SetEnabled(c.original->Enabled());
            m_made[p.slot + 2 + k] = copy->AddComponent(std::move(component), c.info->callbacks);
        }
        m_open.push_back(i);
    }
    while (!m_open.empty()) {
        close(m_open.back());
        m_open.pop_back();
    }

    m_map.Clear();
    m_map.Reserve(m_byOriginal.size());
    for (const auto& [original, slot] : m_byOriginal)
        if (Object* made = m_made[slot]) m_map.Add(original, made);
    for (const PlanObject& p : m_objects) {
        for (std::uint32_t k = 0; k < p.components; ++k) {
            const PlanComponent& c = m_components[p.firstComponent + k];
            Object* made = m_made[p.slot + 2 + k];
            if (!made) continue;
            const char* src = reinterpret_cast<const char*>(static_cast<const Object*>(c.original)) - c.fieldsFromObject;
            char* dst = reinterpret_cast<char*>(made) - c.fieldsFromObject;
            const PlanField* fields = m_fields.data() + c.firstField;
            for (std::size_t n = c.info->fields.size(); n-- > 0; ++fields)
                CopyField(*fields, dst + fields->offset, src + fields->offset, m_map);
            if (find && c.original == find && found) *found = static_cast<Component*>(made);
        }
    }
    auto* root = static_cast<GameObject*>(m_made[m_objects[0].slot]);
    if (parent) root->transform().SetParent(parent, false);
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
    // Waking may copy this tree again: nothing of the plan but what the copy took is used after this.
    scene.EndBatch();
    for (std::size_t i = 0; i < detail::kPoolClasses; ++i)
        m_blocksPerCopy[i] = std::max(m_blocksPerCopy[i], tally.Counts()[i]);
    return root;
}

void CopyPlan::Reserve(int count) {
    m_made.reserve(m_slots);
    m_open.reserve(m_objects.size());
    m_seen.reserve(m_objects.size());
    m_map.Reserve(m_byOriginal.size());
    for (const PlanComponent& component : m_components)
        if (component.original) component.original->HoldRoomForCopies(count);
    // Before the first copy shows what one takes, every size class in use gets room.
    if (std::all_of(m_blocksPerCopy.begin(), m_blocksPerCopy.end(), [](std::uint32_t n) { return n == 0; })) {
        detail::PoolTopUp();
        return;
    }
    for (std::size_t i = 0; i < detail::kPoolClasses; ++i)
        if (m_blocksPerCopy[i]) detail::PoolReserve(i, static_cast<std::size_t>(count) * m_blocksPerCopy[i]);
}

/// The plans of templates, by template. A plan whose template is gone is built again if another
/// template comes at its address, and dropped when the list is swept.
class TemplatePlans {
public:
    CopyPlan& For(const GameObject& original) {
        auto it = m_plans.find(&original);
        if (it == m_plans.end()) {
            if (m_plans.size() >= 2 * m_sweptTo + 16) Sweep();
            it = m_plans.emplace(&original, std::make_unique<CopyPlan>()).first;
        }
        CopyPlan& plan = *it->second;
        if (!plan.Matches(original)) plan.Build(original);
        return plan;
    }

private:
    void Sweep() {
        std::erase_if(m_plans, [](const auto& entry) { return !entry.second->Alive(); });
        m_sweptTo = m_plans.size();
    }

    std::unordered_map<const GameObject*, std::unique_ptr<CopyPlan>> m_plans;
    std::size_t m_sweptTo = 0;
};

TemplatePlans& Plans() {
    static TemplatePlans plans;
    return plans;
}

}  // namespace

void PrepareCopies(const GameObject& original, int count) {
    if (!original.IsTemplate() || count <= 0) return;
    Plans().For(original).Reserve(count);
}

namespace detail {

GameObject* CopyTree(const GameObject& original, Transform* parent, const Component* find, Component** found,
                     const Vector3* position, const float* rotation) {
    if (!Scene::Active()) return nullptr;
    if (original.IsTemplate()) return Plans().For(original).Copy(parent, find, found, position, rotation);
    // An object in play may change between copies: its plan serves once.
    CopyPlan plan;
    plan.Build(original);
    return plan.Copy(parent, find, found, position, rotation);
}

}  // namespace detail

GameObject* Instantiate(const GameObject& original, Vector3 position, float rotation, Transform* parent) {
    return detail::CopyTree(original, parent, nullptr, nullptr, &position, &rotation);
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return detail::CopyTree(original, parent, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace platform
