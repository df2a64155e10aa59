#include "ui/shown_length.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "game/extensions.hpp"

namespace Tolvane::UI {
namespace {

// The text rounds a float to 7 significant digits before it rounds to the pattern's last digit; below
// this many steps of that digit the first rounding moves a value by less than 0.05 of a step.
constexpr double kMostSteps = 1e5;
// A value this close to a step's middle is safe from both roundings; nearer the half, ask the text.
constexpr double kSafeFromStep = 0.4;

/// Steps of each unit's last shown digit in one of the unit: 1 for "0", 100 for "00.00".
double StepsPerUnit(std::size_t unit) {
    static const auto steps = [] {
        std::array<double, Extensions::lengthUnits.size()> out{};
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::string& format = Extensions::lengthUnits[i].format;
            const auto mark = format.find('.');
            out[i] = std::pow(10.0, mark == std::string::npos ? 0.0 : static_cast<double>(format.size() - mark - 1));
        }
        return out;
    }();
    return steps[unit];
}

}  // namespace

bool ShownLength::Digits(float value, int& unit, long long& shown) {
    // As the text works it out: metres in single precision, the largest unit still below them.
    const float metres = Extensions::modifier * value;
    if (!std::isfinite(metres)) return false;
    if (std::fabs(metres) < 8.0f * std::numeric_limits<float>::denorm_min()) {
        unit = 0, shown = 0;
        return true;
    }
    unit = 0;
    for (int i = 0; i < static_cast<int>(Extensions::lengthUnits.size()); ++i)
        if (Extensions::lengthUnits[static_cast<std::size_t>(i)].magnitude < metres) unit = i;
    const Extensions::Unit& chosen = Extensions::lengthUnits[static_cast<std::size_t>(unit)];
    const double steps = static_cast<double>(metres / chosen.magnitude) * StepsPerUnit(static_cast<std::size_t>(unit));
    if (!(std::fabs(steps) < kMostSteps)) return false;
    const double nearest = std::round(steps);
    if (std::fabs(steps - nearest) >= kSafeFromStep) return false;
    shown = static_cast<long long>(nearest);
    return true;
}

const std::string& ShownLength::For(float value) {
    if (m_any && value == m_value) return m_text;
    int unit = 0;
    long long shown = 0;
    const bool sure = Digits(value, unit, shown);
    if (!(sure && m_kept && unit == m_unit && shown == m_shown)) {
        m_text = Extensions::ToLength(value);
        m_kept = sure;
        m_unit = unit;
        m_shown = shown;
    }
    m_any = true;
    m_value = value;
    return m_text;
}

}  // namespace Tolvane::UI
