#include "platform/reflect/wired_event.hpp"

#include <deque>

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

/// The listeners of the raises under way, one list per depth of nesting (a listener may raise another
/// wired event). A raise calls a copy, as a listener may rewire the event or destroy its owner; the
/// copies are written over in place, so the same raises again take nothing from the heap.
struct RaiseCopies {
    std::deque<std::vector<WiredListener>> lists;
    std::size_t depth = 0;
};
thread_local RaiseCopies t_copies;

/// Raises nest this deep before a copy needs room of its own.
constexpr std::size_t kRoomyDepths = 4;

/// Makes room in the copies, at the first depths, for raising `listeners`: done as they are read, so
/// that their first raise in the middle of play copies into memory already there.
void MakeRoomFor(const std::vector<WiredListener>& listeners) {
    RaiseCopies& copies = t_copies;
    while (copies.lists.size() < kRoomyDepths) copies.lists.emplace_back();
    for (std::vector<WiredListener>& list : copies.lists) {
        if (list.size() < listeners.size()) list.resize(listeners.size());
        for (std::size_t i = 0; i < listeners.size(); ++i) list[i].operation.reserve(listeners[i].operation.size());
    }
}

/// Copies `from` over the first entries of `to`, growing it but never shrinking it (a shorter list's
/// leftover entries keep their room for the next longer one); how many entries are the copy.
std::size_t CopyOver(const std::vector<WiredListener>& from, std::vector<WiredListener>& to) {
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (i < to.size()) to[i] = from[i];
        else to.push_back(from[i]);
    }
    return from.size();
}

}  // namespace

void WiredEventBase::AddListener(Object& target, std::string operation, std::optional<Variant> argument) {
    m_listeners.push_back({Ref<Object>(&target), std::move(operation), std::move(argument)});
}

void WiredEventBase::RaiseWith(std::span<const Variant> args) {
    if (m_listeners.empty()) return;
    RaiseCopies& copies = t_copies;
    if (copies.depth == copies.lists.size()) copies.lists.emplace_back();
    const std::vector<WiredListener>& listeners = copies.lists[copies.depth];
    const std::size_t count = CopyOver(m_listeners, copies.lists[copies.depth]);
    struct Nested {
        std::size_t& depth;
        explicit Nested(std::size_t& d) : depth(d) { ++depth; }
        ~Nested() { --depth; }
    } nested(copies.depth);
    for (std::size_t i = 0; i < count; ++i) {
        const WiredListener& l = listeners[i];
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
    MakeRoomFor(listeners);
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
