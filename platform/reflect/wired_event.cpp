#include "platform/reflect/wired_event.hpp"

#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {
namespace {

bool IsType(const Object& o, std::string_view typeName) {
    const TypeInfo* info = TypeRegistry::Global().FindFor(o);
    return info && info->name == typeName;
}

bool Has(const Object& o, std::string_view operation, int arity) {
    const TypeInfo* info = TypeRegistry::Global().FindFor(o);
    return info && info->FindOperation(operation, arity);
}

/// The object that carries out `call` ("Operation" or "Type.Operation") for a listener aimed at `found`.
Object* Callee(Object* found, std::string_view typeName, std::string_view operation, int arity) {
    auto fits = [&](Object& o) { return (typeName.empty() || IsType(o, typeName)) && Has(o, operation, arity); };
    if (fits(*found)) return found;
    GameObject* object = dynamic_cast<GameObject*>(found);
    if (!object)
        if (auto* c = dynamic_cast<Component*>(found)) object = &c->gameObject();
    if (!object) return nullptr;
    if (fits(*object)) return object;
    for (const auto& c : object->Components())
        if (fits(*c)) return c.get();
    return nullptr;
}

}  // namespace

void WiredEventBase::AddListener(Object& target, std::string operation, std::optional<Variant> argument) {
    m_listeners.push_back({Ref<Object>(&target), std::move(operation), std::move(argument)});
}

void WiredEventBase::RaiseWith(std::span<const Variant> args) {
    const auto listeners = m_listeners;  // a listener may rewire this event
    for (const auto& l : listeners) {
        Object* target = l.target.Get();
        if (!target) continue;
        std::string error;
        const bool ok = l.argument ? TypeRegistry::Global().Invoke(*target, l.operation, {&*l.argument, 1}, error)
                        : Has(*target, l.operation, static_cast<int>(args.size()))
                            ? TypeRegistry::Global().Invoke(*target, l.operation, args, error)
                            : TypeRegistry::Global().Invoke(*target, l.operation, {}, error);
        if (!ok) Log("Wired call " + l.operation + " failed: " + error);
    }
}

namespace detail {

void ReadWiredListeners(WiredEventBase& field, const Json& v, ReferenceResolver& r, int eventArity) {
    const JsonReader in(v);
    const std::size_t count = in.List("a list of listeners [{\"target\": \"#id\", \"call\": \"Operation\"}]");
    std::vector<WiredListener> listeners;
    for (std::size_t i = 0; i < count; ++i) {
        const JsonReader item = in.Item(i);
        item.Object("a listener {\"target\", \"call\", \"arg\"}").OnlyKeys({"target", "call", "arg"}, "a listener");
        const JsonReader targetValue = item.Required("target", "a reference \"#id\"");
        const JsonReader callValue = item.Required("call", "an operation name");
        if (!targetValue.Value().is_string()) targetValue.Fail("expected a reference \"#id\"");
        if (!callValue.Value().is_string()) callValue.Fail("expected an operation name");
        Object* found = nullptr;
        try {
            found = r.Resolve(targetValue.String());
        } catch (const FieldError& e) {
            throw FieldError(e.what(), targetValue.At() / e.subpath);
        }
        std::string call = callValue.String();
        std::string typeName;
        if (auto dot = call.find('.'); dot != std::string::npos) {
            typeName = call.substr(0, dot);
            call = call.substr(dot + 1);
        }
        std::optional<Variant> argument;
        if (auto arg = item.Find("arg")) {
            argument = VariantFromJson(arg->Value());
            if (!argument) arg->Fail("expected a boolean, number or string");
        }
        Object* callee = nullptr;
        if (argument) {
            callee = Callee(found, typeName, call, 1);
        } else {
            callee = Callee(found, typeName, call, eventArity);
            if (!callee && eventArity != 0) callee = Callee(found, typeName, call, 0);
        }
        if (!callee)
            callValue.Fail("the target has no operation " + Quoted(callValue.String()) +
                           (argument ? " taking one argument" : ""));
        listeners.push_back({Ref<Object>(callee), call, argument});
    }
    field.Listeners() = std::move(listeners);
}

void CopyWiredListeners(WiredEventBase& d, const WiredEventBase& s, const CloneMap& m) {
    d.Listeners().clear();
    for (const auto& l : s.Listeners()) {
        Object* target = l.target.Get();
        d.Listeners().push_back({Ref<Object>(target ? m.Map(target) : nullptr), l.operation, l.argument});
    }
}

Json WriteWiredListeners(const WiredEventBase& f) {
    Json out = Json::array();
    for (const auto& l : f.Listeners()) {
        Json item{{"target", l.target ? l.target->DisplayName() : std::string()}, {"call", l.operation}};
        out.push_back(item);
    }
    return out;
}

}  // namespace detail
}  // namespace platform
