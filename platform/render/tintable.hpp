// Anything drawn with a colour that animations and fades can change (sprites, particles, interface images).
#pragma once

#include "platform/core/math.hpp"

namespace platform {

class Tintable {
public:
    virtual ~Tintable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

}  // namespace platform
