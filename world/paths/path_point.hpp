// One point of a path: where it is, how a follower travels towards it and how long it pauses there.
#pragma once

#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::Utilities {

class PathPoint final : public platform::Component {
public:
    enum class MoveType : std::int32_t { MoveTowards = 0, Lerp = 1, SmoothDamp = 2, Acceleration = 3 };

    MoveType moveType = MoveType::MoveTowards;
    /// Seconds of pause after arriving here.
    float delay = 0;
    /// Units per second for MoveTowards; blend rate per second for Lerp.
    float speed = 1;
    float smoothTime = 0.3f;
    /// Growth of the per-frame step for Acceleration, and its bound.
    float acceleration = 1;
    float maxSpeed = 60;

    void Describe(platform::Fields& fields) override;
};

}  // namespace Tolvane::Utilities

namespace platform {

/// Scene data names a move type ("MoveTowards", "Lerp", "SmoothDamp", "Acceleration") or gives its
/// number; a number of no known type is kept, and moves nothing.
template <>
struct FieldTraits<Tolvane::Utilities::PathPoint::MoveType> {
    using MoveType = Tolvane::Utilities::PathPoint::MoveType;
    static std::string Kind();
    static void Read(MoveType& field, const Json& value, ReferenceResolver&);
    static void Copy(MoveType& dst, const MoveType& src, const CloneMap&) { dst = src; }
    static Json Write(const MoveType& field);
    static bool IsSet(const MoveType&) { return true; }
};

}  // namespace platform
