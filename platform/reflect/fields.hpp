// How a class describes its fields and public operations once, for scene data, copies and scripts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/reflect/json_reader.hpp"
#include "platform/reflect/variant.hpp"

namespace platform {


/// Resolves references while data is read: "#id" in the same file, "path" or "path#id" across files.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    /// The object a reference names; throws `FieldError` when it names nothing.
    virtual Object* Resolve(const std::string& reference) = 0;
};

/// Where each object of a copied tree went; references outside the tree stay as they were. A list
/// sorted once when first asked: a copy adds every pair before it looks any up, and a list makes one
/// allocation where a hash map makes one per pair. Pairs added in the order of their originals need
/// no sorting at all, and a map cleared for the next copy keeps its room.
class CloneMap {
public:
    /// `copy` must be of the very class of `original`: references to it are re-pointed without a check.
    void Add(const Object* original, Object* copy) {
        if (!m_pairs.empty() && original < m_pairs.back().first) m_sorted = false;
        m_pairs.emplace_back(original, copy);
    }
    void Reserve(std::size_t pairs) { m_pairs.reserve(pairs); }
    void Clear() {
        m_pairs.clear();
        m_sorted = true;
    }
    Object* Map(Object* original) const {
        if (!m_sorted) {
            // Stable, so that of two pairs for one original the later one wins, as a map's overwrite would.
            std::stable_sort(m_pairs.begin(), m_pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
            m_sorted = true;
        }
        auto it = std::upper_bound(m_pairs.begin(), m_pairs.end(), original,
                                   [](const Object* o, const Pair& p) { return o < p.first; });
        return (it == m_pairs.begin() || std::prev(it)->first != original) ? original : std::prev(it)->second;
    }

private:
    using Pair = std::pair<const Object*, Object*>;
    mutable std::vector<Pair> m_pairs;
    mutable bool m_sorted = true;
};

/// What the reflection needs to do with one kind of field.
struct FieldOps {
    std::string (*kind)();  // "a number", "a reference to Rigidbody2D": for messages
    void (*read)(void* field, const Json& value, ReferenceResolver& refs);
    void (*copy)(void* dst, const void* src, const CloneMap& map);
    Json (*write)(const void* field);
    bool (*isSet)(const void* field);  // false for an empty reference
};

/// How a field type is read, copied and written. Specialise it for a type of your own (an enum with
/// names, say) with the static functions Kind, Read, Copy, Write and IsSet.
template <class T, class Enable = void>
struct FieldTraits;

template <class T>
const FieldOps* OpsFor() {
    using Tr = FieldTraits<T>;
    static const FieldOps ops{
        &Tr::Kind,
        [](void* f, const Json& v, ReferenceResolver& r) { Tr::Read(*static_cast<T*>(f), v, r); },
        [](void* d, const void* s, const CloneMap& m) { Tr::Copy(*static_cast<T*>(d), *static_cast<const T*>(s), m); },
        [](const void* f) { return Tr::Write(*static_cast<const T*>(f)); },
        [](const void* f) { return Tr::IsSet(*static_cast<const T*>(f)); },
    };
    return &ops;
}

/// The range a numeric field (or every number of a vector or list field) must lie in, checked at load.
struct Limits {
    double min = -std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::max();
};

struct FieldInfo {
    const char* name;
    const FieldOps* ops;
    std::ptrdiff_t offset;  // from the start of the described object
    bool required;
    Limits limits;
    std::size_t length = 0;  // of the name: looking a field up compares lengths before letters
};

/// Throws `FieldError` (at the number) unless every number in `value`, or in its lists, is within `limits`.
void CheckLimits(const Json& value, const Limits& limits);

/// A public operation, callable by name with at most a few arguments.
struct OperationInfo {
    const char* name;
    int arity;
    /// Calls the operation on `target`; false (and `error`) when the target or an argument does not fit.
    bool (*invoke)(const OperationInfo& self, Object& target, std::span<const Variant> args, std::string& error);
    /// Whether `args` fit the parameters, without calling; false with what the first misfit needs.
    bool (*accepts)(std::span<const Variant> args, std::string& expected);
    alignas(void*) unsigned char method[2 * sizeof(void*)];
};

struct RequiredTag {};
/// Marks a reference that must be set when the scene is authored.
inline constexpr RequiredTag Required{};

class Fields {
public:
    explicit Fields(const void* base) : m_base(static_cast<const char*>(base)) {}

    template <class T>
    void Field(const char* name, T& value) {
        Add(name, OpsFor<T>(), &value, false);
    }
    template <class T>
    void Field(const char* name, T& value, RequiredTag) {
        Add(name, OpsFor<T>(), &value, true);
    }
    /// A number, vector or list of them whose every number must lie within `limits`.
    template <class T>
    void Field(const char* name, T& value, Limits limits) {
        Add(name, OpsFor<T>(), &value, false, limits);
    }

    template <class C, class R, class... A>
    void Operation(const char* name, R (C::*method)(A...)) {
        AddOperation<C, R (C::*)(A...), A...>(name, method);
    }
    template <class C, class R, class... A>
    void Operation(const char* name, R (C::*method)(A...) const) {
        AddOperation<C, R (C::*)(A...) const, A...>(name, method);
    }

    std::vector<FieldInfo>& FieldList() { return m_fields; }
    std::vector<OperationInfo>& OperationList() { return m_operations; }

private:
    void Add(const char* name, const FieldOps* ops, const void* field, bool required, Limits limits = {}) {
        m_fields.push_back({name, ops, static_cast<const char*>(field) - m_base, required, limits, std::strlen(name)});
    }

    template <class C, class M, class... A>
    void AddOperation(const char* name, M method) {
        static_assert(((!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>) && ...),
                      "operations called by name take their arguments by value");
        OperationInfo info{name, static_cast<int>(sizeof...(A)), &Invoke<C, M, std::decay_t<A>...>,
                           &Accepts<std::decay_t<A>...>, {}};
        static_assert(sizeof(M) <= sizeof(info.method));
        std::memcpy(info.method, &method, sizeof(M));
        m_operations.push_back(info);
    }

    template <class C, class M, class... A>
    static bool Invoke(const OperationInfo& self, Object& target, std::span<const Variant> args, std::string& error) {
        C* object = dynamic_cast<C*>(&target);
        if (!object) {
            error = "the target cannot do " + std::string(self.name);
            return false;
        }
        if (args.size() != sizeof...(A)) {
            error = std::string(self.name) + " takes " + std::to_string(sizeof...(A)) + " argument(s)";
            return false;
        }
        M method;
        std::memcpy(&method, self.method, sizeof(M));
        return CallWith<C, M, A...>(object, method, args, error, std::index_sequence_for<A...>{});
    }

    template <class... A>
    static bool Accepts(std::span<const Variant> args, std::string& expected) {
        if (args.size() != sizeof...(A)) {
            expected = std::to_string(sizeof...(A)) + " argument(s)";
            return false;
        }
        std::size_t i = 0;
        [[maybe_unused]] auto fits = [&]<class T>(std::type_identity<T>) {
            T value{};
            if (FromVariant(args[i++], value)) return true;
            expected = ArgumentKind<T>();
            return false;
        };
        return (fits(std::type_identity<A>{}) && ...);
    }

    template <class C, class M, class... A, std::size_t... I>
    static bool CallWith(C* object, M method, [[maybe_unused]] std::span<const Variant> args, std::string& error,
                         std::index_sequence<I...>) {
        std::tuple<A...> values;
        bool ok = true;
        ((ok = ok && FromVariant(args[I], std::get<I>(values))), ...);
        if (!ok) {
            error = "an argument has the wrong kind";
            return false;
        }
        (object->*method)(std::get<I>(values)...);
        return true;
    }

    const char* m_base;
    std::vector<FieldInfo> m_fields;
    std::vector<OperationInfo> m_operations;
};

// ---- Field kinds ----

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static std::string Kind() {
        if constexpr (std::is_same_v<T, bool>) return "a boolean";
        else if constexpr (std::is_integral_v<T>) return "an integer";
        else return "a number";
    }
    static void Read(T& field, const Json& v, ReferenceResolver&) {
        const JsonReader in(v);
        if constexpr (std::is_same_v<T, bool>) field = in.Bool();
        else if constexpr (std::is_integral_v<T>) field = in.Integer<T>();
        else field = static_cast<T>(in.Number(-std::numeric_limits<T>::max(), std::numeric_limits<T>::max()));
    }
    static void Copy(T& d, const T& s, const CloneMap&) { d = s; }
    static Json Write(const T& f) { return f; }
    static bool IsSet(const T&) { return true; }
};

template <>
struct FieldTraits<std::string> {
    static std::string Kind() { return "a string"; }
    static void Read(std::string& field, const Json& v, ReferenceResolver&) {
        field = JsonReader(v).String();
    }
    static void Copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
    static Json Write(const std::string& f) { return f; }
    static bool IsSet(const std::string&) { return true; }
};

/// A finite number that fits a float (FieldError otherwise).
float ReadNumber(const Json& v);

template <>
struct FieldTraits<Vector2> {
    static std::string Kind() { return "a 2D vector [x, y]"; }
    static void Read(Vector2& field, const Json& v, ReferenceResolver&) {
        const JsonReader in(v);
        if (!v.is_array() || v.size() != 2) in.Fail("expected a 2D vector [x, y]");
        field = {in.Item(0).Float(), in.Item(1).Float()};
    }
    static void Copy(Vector2& d, const Vector2& s, const CloneMap&) { d = s; }
    static Json Write(const Vector2& f) { return Json::array({f.x, f.y}); }
    static bool IsSet(const Vector2&) { return true; }
};

template <>
struct FieldTraits<Vector3> {
    static std::string Kind() { return "a vector [x, y] or [x, y, z]"; }
    static void Read(Vector3& field, const Json& v, ReferenceResolver&) {
        const JsonReader in(v);
        if (!v.is_array() || v.size() < 2 || v.size() > 3) in.Fail("expected a vector [x, y] or [x, y, z]");
        field = {in.Item(0).Float(), in.Item(1).Float(), v.size() == 3 ? in.Item(2).Float() : 0.0f};
    }
    static void Copy(Vector3& d, const Vector3& s, const CloneMap&) { d = s; }
    static Json Write(const Vector3& f) { return Json::array({f.x, f.y, f.z}); }
    static bool IsSet(const Vector3&) { return true; }
};

/// "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with components in [0, 1].
Color ReadColor(const Json& v);

template <>
struct FieldTraits<Color> {
    static std::string Kind() { return "a colour"; }
    static void Read(Color& field, const Json& v, ReferenceResolver&) { field = ReadColor(v); }
    static void Copy(Color& d, const Color& s, const CloneMap&) { d = s; }
    static Json Write(const Color& f) { return Json::array({f.r, f.g, f.b, f.a}); }
    static bool IsSet(const Color&) { return true; }
};

// Any allocator: lists that come and go with copies keep their memory in the recycled blocks.
template <class T, class A>
struct FieldTraits<std::vector<T, A>> {
    static std::string Kind() { return "a list of " + FieldTraits<T>::Kind(); }
    static void Read(std::vector<T, A>& field, const Json& v, ReferenceResolver& r) {
        std::vector<T, A> out(JsonReader(v).List("a list"));
        for (std::size_t i = 0; i < v.size(); ++i) {
            try {
                FieldTraits<T>::Read(out[i], v[i], r);
            } catch (const FieldError& e) {
                throw FieldError(e.what(), JsonPointer() / i / e.subpath);
            }
        }
        field = std::move(out);
    }
    static void Copy(std::vector<T, A>& d, const std::vector<T, A>& s, const CloneMap& m) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], m);
    }
    static Json Write(const std::vector<T, A>& f) {
        Json out = Json::array();
        for (const auto& e : f) out.push_back(FieldTraits<T>::Write(e));
        return out;
    }
    static bool IsSet(const std::vector<T, A>&) { return true; }
};

/// The registered name of a type, for messages ("Rigidbody2D").
std::string TypeNameOf(const std::type_info& type);

/// Resolves a reference for a field of type T: an object's id names the object, its transform, or
/// its first component of type T.
Object* AdaptReference(Object* found, bool (*fits)(Object*), Object* (*pick)(Object*));

template <class T>
struct FieldTraits<Ref<T>> {
    static std::string Kind() { return "a reference to " + TypeNameOf(typeid(T)); }
    static void Read(Ref<T>& field, const Json& v, ReferenceResolver& r) {
        if (v.is_null()) {
            field = nullptr;
            return;
        }
        if (!v.is_string()) throw FieldError("expected a reference (\"#id\" or \"path#id\")");
        Object* found = r.Resolve(v.get<std::string>());
        T* target = dynamic_cast<T*>(AdaptReference(found, &Fits, &Pick));
        if (!target) throw FieldError("reference to the wrong type: expected " + TypeNameOf(typeid(T)));
        field = target;
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap& m) {
        T* original = s.Get();
        if (!original) {
            d = nullptr;
            return;
        }
        // A copy is of its original's own class, so the cast down needs no look at the type. A target
        // outside the copied tree (an asset, mostly) keeps the token the original holds: taking it
        // from the target would read the target's memory, cold by the time a piece is placed.
        Object* mapped = m.Map(original);
        if (mapped == original) d = s;
        else d = static_cast<T*>(mapped);
    }
    static Json Write(const Ref<T>& f) {
        return f ? Json(f->DisplayName()) : Json(nullptr);
    }
    static bool IsSet(const Ref<T>& f) { return static_cast<bool>(f); }

private:
    static bool Fits(Object* o) { return dynamic_cast<T*>(o) != nullptr; }
    static Object* Pick(Object* o);
};

}  // namespace platform

#include "platform/core/game_object.hpp"

namespace platform {
template <class T>
Object* FieldTraits<Ref<T>>::Pick(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        if constexpr (std::is_base_of_v<Component, T>) return go->GetComponent<T>();
        if constexpr (std::is_same_v<T, Transform>) return &go->transform();
    }
    if (auto* c = dynamic_cast<Component*>(o)) {
        if constexpr (std::is_same_v<T, GameObject>) return &c->gameObject();
        if constexpr (std::is_same_v<T, Transform>) return &c->transform();
        if constexpr (std::is_base_of_v<Component, T>) return c->GetComponent<T>();
    }
    return nullptr;
}
}  // namespace platform
