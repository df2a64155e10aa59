// A score text's distance, formatted again only when the digits it shows can change: the running
// score moves a little every frame, its text about once a metre.
#pragma once

#include <string>

namespace Tolvane::UI {

class ShownLength {
public:
    /// `Extensions::ToLength(value)`: the kept text while `value` is sure to round to the same digits.
    /// (The decimal mark is the locale's as of the last text made; the game never changes locale.)
    const std::string& For(float value);

private:
    /// The unit and the shown number, in steps of the unit's last digit, that `value` comes to; false
    /// when the rounding of the text itself could go either way (the text is made afresh then).
    static bool Digits(float value, int& unit, long long& shown);

    std::string m_text;
    bool m_kept = false;  // `m_text` holds for every value within reach of `m_shown` in `m_unit`
    bool m_any = false;   // `m_text` is the text of `m_value`
    float m_value = 0;
    int m_unit = 0;
    long long m_shown = 0;
};

}  // namespace Tolvane::UI
