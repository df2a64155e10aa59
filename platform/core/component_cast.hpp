// A component seen as one of its bases or interfaces, found without a dynamic_cast on every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <type_traits>

#include "platform/core/component.hpp"

namespace platform {
namespace detail {

/// Where the T part of a component of one concrete class lies, from the component's own address, or
/// that it has none. A dynamic_cast that fails compares type names along the class's bases; the answer
/// never changes for a class, so each thread works it out once per class and keeps it here.
template <class T>
struct ComponentCastTable {
    static constexpr std::size_t kSlots = 64;
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    struct Slot {
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    Slot slots[kSlots];
};

template <class T>
T* CastSlowly(Component* c, const std::type_info* type, ComponentCastTable<T>& table, std::size_t slot) {
    T* cast = dynamic_cast<T*>(c);
    // A full table (more classes than slots near this one) leaves the class to the slow way.
    for (std::size_t i = 0; i < ComponentCastTable<T>::kSlots; ++i) {
        auto& s = table.slots[(slot + i) % ComponentCastTable<T>::kSlots];
        if (s.type) continue;
        s.type = type;
        s.offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c) : ComponentCastTable<T>::kNotA;
        break;
    }
    return cast;
}

}  // namespace detail

/// `dynamic_cast<T*>(c)` for a component, at the cost of a table lookup once the class has been seen.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if (!c) {
        return nullptr;
    } else {
        using Table = detail::ComponentCastTable<T>;
        static thread_local Table table{};
        const std::type_info* type = &typeid(*c);
        const std::size_t home = (reinterpret_cast<std::uintptr_t>(type) >> 4) % Table::kSlots;
        for (std::size_t i = 0; i < Table::kSlots; ++i) {
            const auto& s = table.slots[(home + i) % Table::kSlots];
            if (s.type == type) {
                return s.offset == Table::kNotA ? nullptr
                                                : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
            }
            if (!s.type) break;
        }
        return detail::CastSlowly<T>(c, type, table, home);
    }
}

}  // namespace platform
