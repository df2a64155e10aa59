/*
 * Looks up the component's type description and, for each JSON key, lets the matching field's
 * reader parse the value at that field's offset. References are resolved against the active scene.
 */
#include "support/set_fields.hpp"

#include <stdexcept>

#include "platform/core/scene.hpp"
#include "platform/reflect/registry.hpp"

namespace test {
namespace {

class ByName final : public platform::ReferenceResolver {
public:
    platform::Object* Resolve(const std::string& reference) override {
        // Without a '#', find gives npos, and npos + 1 wraps to 0, so the whole string is the
        // name.
        const std::string name = reference.substr(reference.find('#') + 1);
        if (platform::GameObject* o = platform::Scene::Active()->Find(name, true)) return o;
        throw platform::FieldError("no object called " + name);
    }
};

}  // namespace

void SetFields(platform::Component& component, const platform::Json& fields) {
    const platform::TypeInfo* info = platform::TypeRegistry::Global().FindFor(component);
    if (!info) throw std::logic_error("the component's type is not registered");
    ByName resolver;
    // Casting to void* gives the start of the most derived object, which the field offsets are
    // added to, wherever Component lies in it.
    char* base = static_cast<char*>(dynamic_cast<void*>(&component));
    for (const auto& [key, value] : fields.items()) {
        const platform::FieldInfo* field = info->FindField(key);
        if (!field) throw std::logic_error(info->name + " has no field " + key);
        field->ops->read(base + field->offset, value, resolver);
    }
}

}  // namespace test
