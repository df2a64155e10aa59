// The values that scene data, scripts and wired events pass to a component's public operations.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/core/object.hpp"

namespace platform {

using Json = nlohmann::json;
using Variant = std::variant<std::monostate, bool, int, float, std::string, Object*>;

/// A constant argument as scene data or a script writes it; none for JSON that no operation takes.
std::optional<Variant> VariantFromJson(const Json& value);
std::string DescribeVariant(const Variant& v);

template <class T>
Variant ToVariant(const T& value) {
    if constexpr (std::is_same_v<T, bool>) return value;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return static_cast<int>(value);
    else if constexpr (std::is_floating_point_v<T>) return static_cast<float>(value);
    else if constexpr (std::is_convertible_v<T, std::string>) return std::string(value);
    else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>)
        return const_cast<Object*>(static_cast<const Object*>(value));
    else return std::monostate{};
}

/// What a parameter of type T takes, as an error message names it ("a boolean").
template <class T>
std::string ArgumentKind() {
    if constexpr (std::is_same_v<T, bool>) return "a boolean";
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return "a whole number";
    else if constexpr (std::is_floating_point_v<T>) return "a number";
    else if constexpr (std::is_same_v<T, std::string>) return "a string";
    else return "an object";
}

/// Converts an argument to a parameter's type; false when it cannot be.
template <class T>
bool FromVariant(const Variant& v, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
        return false;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        if (auto* i = std::get_if<int>(&v)) return out = static_cast<T>(*i), true;
        if (auto* f = std::get_if<float>(&v); f && *f == static_cast<float>(static_cast<long long>(*f)))
            return out = static_cast<T>(static_cast<long long>(*f)), true;
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto* f = std::get_if<float>(&v)) return out = static_cast<T>(*f), true;
        if (auto* i = std::get_if<int>(&v)) return out = static_cast<T>(*i), true;
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
        return false;
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
        if (auto* o = std::get_if<Object*>(&v)) {
            out = dynamic_cast<T>(*o);
            return out != nullptr || *o == nullptr;
        }
        return false;
    } else {
        static_assert(sizeof(T) == 0, "this parameter type cannot be passed through scene data");
        return false;
    }
}

}  // namespace platform
