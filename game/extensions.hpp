// Distance text for the HUD and the results screen: world units in, "12 m" or "01.50 km" out.
#pragma once

#include <array>
#include <string>

namespace Tolvane {

class Extensions {
public:
    struct Unit {
        std::string symbol;
        float magnitude;  // metres in one of this unit
        std::string format;
        Unit(std::string symbol, float magnitude, std::string format);
    };

    Extensions() = delete;

    // Smallest unit first; ToLength walks them upwards. Being inline in the header, they are ready
    // before any global defined after this include in another file can ask for a distance.
    static inline const std::array<Unit, 2> lengthUnits{
        Unit{"m", 1.0f, "0"},
        Unit{"km", 1000.0f, "00.00"},
    };

    // Metres per world unit: the world is laid out at 10 units to the metre.
    static constexpr float modifier = 0.1f;

    // Uses the decimal mark of the global C++ locale at the time of the call.
    static std::string ToLength(float value);
};

}  // namespace Tolvane
