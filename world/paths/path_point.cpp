/*
 * Registers a path point's scene fields and converts its move type to and from JSON. Read takes a
 * name or an integer, and Write prefers the name but falls back to the number, so a value without
 * a name survives being read and written again.
 */
#include "world/paths/path_point.hpp"

#include <array>
#include <limits>
#include <string_view>

namespace Tolvane::Utilities {

void PathPoint::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("moveType", moveType);
    f.Field("delay", delay);
    f.Field("speed", speed);
    f.Field("smoothTime", smoothTime);
    f.Field("acceleration", acceleration);
    f.Field("maxSpeed", maxSpeed);
}

}  // namespace Tolvane::Utilities

namespace platform {
namespace {
// The position in this table is the enum's value, so the order must match MoveType: index 2 is
// SmoothDamp.
constexpr std::array<std::string_view, 4> kMoveTypeNames{"MoveTowards", "Lerp", "SmoothDamp", "Acceleration"};
}

std::string FieldTraits<Tolvane::Utilities::PathPoint::MoveType>::Kind() {
    return "a move type (\"MoveTowards\", \"Lerp\", \"SmoothDamp\", \"Acceleration\" or its number)";
}

void FieldTraits<Tolvane::Utilities::PathPoint::MoveType>::Read(MoveType& field, const Json& value,
                                                               ReferenceResolver&) {
    if (value.is_number_integer()) {
        const auto n = value.get<long long>();
        // Checked before narrowing, since 4294967297 would otherwise wrap to 1 and pass for Lerp.
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            throw FieldError("a move type's number must fit in 32 bits");
        field = static_cast<MoveType>(static_cast<std::int32_t>(n));
        return;
    }
    if (!value.is_string()) throw FieldError("expected " + Kind());
    const std::string name = value.get<std::string>();
    for (std::size_t i = 0; i < kMoveTypeNames.size(); ++i) {
        // The match is exact, case included: "lerp" finds nothing and ends in the error below.
        if (kMoveTypeNames[i] == name) {
            field = static_cast<MoveType>(i);
            return;
        }
    }
    throw FieldError("unknown move type '" + name + "': expected " + Kind());
}

Json FieldTraits<Tolvane::Utilities::PathPoint::MoveType>::Write(const MoveType& field) {
    const auto n = static_cast<std::int32_t>(field);
    // 2 is written as "SmoothDamp", 7 as the plain number. Negative values are ruled out before
    // the cast to an unsigned index.
    if (n >= 0 && static_cast<std::size_t>(n) < kMoveTypeNames.size()) return std::string(kMoveTypeNames[static_cast<std::size_t>(n)]);
    return n;
}

}  // namespace platform
