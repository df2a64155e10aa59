/*
 * Keeps one process-wide table of described types, found by name or by std::type_info, along with
 * helpers that read and check field values from JSON. Add is where a description enters the table:
 * m_types owns it, and both maps hold plain pointers to it. Invoke goes from an object's dynamic
 * type to its description, picks an operation and calls it. The maps have no lock, so registration
 * must not overlap with lookups on other threads.
 */
#include "platform/reflect/registry.hpp"

#include <cstring>

#include <cxxabi.h>

#include <cstdlib>

namespace platform {

void DataAsset::Describe(Fields& /*fields*/) {}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    // Every field of every loaded component is looked up here, and nearly all names begin alike.
    for (const auto& f : fields) {
        const std::size_t length = f.length > 0 ? f.length : std::strlen(f.name);  // 0: made by hand, unmeasured
        // The length test comes first because `field` need not end in a null character: memcmp may
        // read `length` bytes only once both sizes agree.
        if (length == field.size() && std::memcmp(f.name, field.data(), length) == 0) return &f;
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation, int arity) const {
    for (const auto& o : operations)
        if (operation == o.name && (arity < 0 || o.arity == arity)) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(TypeInfo info, std::size_t size) {
    for (const auto& f : info.fields) {
        // Checks where a field starts, not where it ends: for a 48-byte class, offset 47 passes
        // and 48 throws. RegisterOperations passes size 0, so a description made that way can have
        // no fields at all.
        if (f.offset < 0 || static_cast<std::size_t>(f.offset) >= size)
            throw std::logic_error(info.name + "::" + f.name + " is not a member of the described object");
    }
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo* raw = owned.get();
    if (auto it = m_byName.find(raw->name); it != m_byName.end()) {
        // The old type key must go before the assignment overwrites it, as the new description may
        // be of another class. Assigning in place keeps TypeInfo pointers from Find valid, but
        // pointers into its old fields and operations are not.
        m_byType.erase(it->second->type);
        *it->second = std::move(*owned);
        raw = it->second;
    } else {
        m_types.push_back(std::move(owned));
        m_byName[raw->name] = raw;
    }
    m_byType[raw->type] = raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
    auto it = m_byType.find(std::type_index(type));
    return it == m_byType.end() ? nullptr : it->second;
}

bool TypeRegistry::Invoke(Object& target, std::string_view operation, std::span<const Variant> args,
                          std::string& error) const {
    const TypeInfo* info = FindFor(target);
    if (!info) {
        error = "objects of this kind have no operations";
        return false;
    }
    // An exact match on argument count comes first, so operations sharing a name are told apart by
    // it. Failing that, the first one of that name is invoked with the arguments as they are.
    const OperationInfo* op = info->FindOperation(operation, static_cast<int>(args.size()));
    if (!op) op = info->FindOperation(operation);
    if (!op) {
        error = info->name + " has no operation " + std::string(operation);
        return false;
    }
    return op->invoke(*op, target, args, error);
}

std::string TypeNameOf(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Global().Find(type)) return info->name;
    int status = 0;
    // __cxa_demangle returns memory from malloc, so it is released with std::free and not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Keeps what follows the last "::", so "platform::Camera" becomes "Camera".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// Null is returned before either callback sees it, so `pick` runs only for an existing object that
// does not fit.
Object* AdaptReference(Object* found, bool (*fits)(Object*), Object* (*pick)(Object*)) {
    if (!found || fits(found)) return found;
    return pick(found);
}

float ReadNumber(const Json& v) { return JsonReader(v).Float(); }

// Number is called for its check alone and the result is dropped. A list such as [[1, 2], [3, 4]]
// has all four numbers checked.
void CheckLimits(const Json& value, const Limits& limits) {
    const JsonReader in(value);
    if (value.is_number()) {
        in.Number(limits.min, limits.max);
        return;
    }
    if (!value.is_array()) return;  // the field's own reading says what it expected
    for (std::size_t i = 0; i < value.size(); ++i) {
        const JsonReader item = in.Item(i);
        if (item.Value().is_number()) item.Number(limits.min, limits.max);
        // One more level for lists of vectors; anything deeper is refused by the field's reading.
        else if (item.Value().is_array())
            for (std::size_t k = 0; k < item.Value().size(); ++k)
                if (item.Value()[k].is_number()) item.Item(k).Number(limits.min, limits.max);
    }
}

Color ReadColor(const Json& v) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            auto hex = [&](std::size_t i) -> float {
                // Two hex digits make one channel: "#ff8000" gives 1, about 0.502 and 0, with
                // alpha 1. strtol stops at the first character it cannot use, so an end short of
                // both characters means a bad digit.
                const std::string part = s.substr(i, 2);
                char* end = nullptr;
                const long value = std::strtol(part.c_str(), &end, 16);
                if (end != part.c_str() + 2) throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
                return static_cast<float>(value) / 255.0f;
            };
            return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        }
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        const JsonReader in(v);
        return {in.Item(0).Float(0, 1), in.Item(1).Float(0, 1), in.Item(2).Float(0, 1),
                v.size() == 4 ? in.Item(3).Float(0, 1) : 1.0f};
    }
    throw FieldError("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
}

}  // namespace platform
