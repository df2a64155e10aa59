#include "platform/app/script_set.hpp"

#include <string>

#include "platform/anim/animator.hpp"
#include "platform/app/script.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/ui_changes.hpp"

namespace platform {
namespace {

/// A script names objects by their names: "#Name" is the first object of the scene so called.
class ByObjectName final : public ReferenceResolver {
public:
    explicit ByObjectName(const Scene& scene) : m_scene(scene) {}
    Object* Resolve(const std::string& reference) override {
        if (!reference.starts_with("#")) throw FieldError("a script names an object as \"#Name\"");
        const std::string name = reference.substr(1);
        for (GameObject* o : m_scene.AllObjects())
            if (o->Name() == name) return o;
        throw FieldError("no object " + Quoted(name) + " in the scene");
    }

private:
    const Scene& m_scene;
};

std::string FieldNames(const TypeInfo& info) {
    std::string names;
    for (const FieldInfo& f : info.fields) names += (names.empty() ? "" : ", ") + std::string(f.name);
    return names.empty() ? "none" : names;
}

}  // namespace

void CheckSetLine(const JsonReader& line, const Scene& scene) {
    line.OnlyKeys({"frame", "set", "value"}, "a set line");
    const JsonReader set = line.Required("set", "\"Type.m_Field\"");
    const JsonReader value = line.Required("value", "the field's new value");
    CallTarget target;
    const TypeInfo& info = ReadCallTarget(set, "set", "m_Field", target);
    const FieldInfo* field = info.FindField(target.operation);
    if (!field)
        set.Fail(target.typeName + " has no field " + Quoted(target.operation) + " (its fields: " + FieldNames(info) +
                 ")");
    RequireCallTarget(set, scene, target);
    // Read into a spare object of the type, so the value is judged now and the scene stays untouched
    // until the line's frame.
    const std::unique_ptr<Object> spare = info.create();
    ByObjectName resolver(scene);
    try {
        CheckLimits(value.Value(), field->limits);
        field->ops->read(static_cast<char*>(dynamic_cast<void*>(spare.get())) + field->offset, value.Value(), resolver);
    } catch (const FieldError& e) {
        value.Fail(target.typeName + "." + target.operation + " takes " + field->ops->kind() + ": " + e.what());
    }
}

void RunSetLine(const Json& line) {
    const std::string text = line["set"].get<std::string>();
    CallTarget target;
    ParseCallTarget(text, target);
    const Scene* scene = Scene::Active();
    Component* component = scene ? FindCallTarget(*scene, target) : nullptr;
    const TypeInfo* info = component ? TypeRegistry::Global().FindFor(*component) : nullptr;
    const FieldInfo* field = info ? info->FindField(target.operation) : nullptr;
    if (!field) {
        Log("Script: " + text + " names nothing now");
        return;
    }
    ByObjectName resolver(*scene);
    try {
        field->ops->read(static_cast<char*>(dynamic_cast<void*>(component)) + field->offset, line["value"], resolver);
        // Written behind the setters' back: the interface's kept layouts look again, and so do resting animators.
        UiChanges::Note();
        Animator::RouseAll();
    } catch (const FieldError& e) {  // a named object has gone since the script was checked
        Log("Script: " + text + ": " + e.what());
    }
}

}  // namespace platform
