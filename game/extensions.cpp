#include "game/extensions.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <utility>

namespace Tolvane {

namespace {

// A float carries about 7 significant decimal digits; anything past that is binary noise which
// would otherwise decide halfway cases (12.345 is stored as 12.3449993...).
constexpr int kSignificantDigits = 7;

struct Pattern {
    int minIntegerDigits = 0;
    int decimals = 0;
};

Pattern ParsePattern(const std::string& format) {
    Pattern pattern;
    bool afterMark = false;
    for (char c : format) {
        if (c == '.') {
            afterMark = true;
        } else if (c == '0') {
            ++(afterMark ? pattern.decimals : pattern.minIntegerDigits);
        }
    }
    return pattern;
}

// Writes the number by `format`, rounding half away from zero on decimal digits rather than on the
// binary value, so that the text agrees with what a player would work out by hand.
std::string FormatNumber(float number, const std::string& format) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";

    // First stage: the nearest 7-digit decimal, as "d.dddddde±x".
    char buffer[32];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(number),
                                       std::chars_format::scientific, kSignificantDigits - 1);
    std::string text(buffer, printed.ptr);

    const bool negative = text.front() == '-';
    if (negative) text.erase(0, 1);
    const std::size_t expAt = text.find('e');
    const int exponent = std::atoi(text.c_str() + expAt + 1);
    std::string digits = text.substr(0, 1) + text.substr(2, expAt - 2);

    // Lay the digits out around the decimal mark: `digits` becomes the integer part followed by
    // the fraction, with `integerLength` digits before the mark.
    int integerLength = exponent + 1;
    if (integerLength <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - integerLength), '0');
        integerLength = 1;
    }
    if (static_cast<int>(digits.size()) < integerLength) {
        digits.append(static_cast<std::size_t>(integerLength) - digits.size(), '0');
    }

    // Second stage: cut to the pattern's last digit, halves going away from zero.
    const Pattern pattern = ParsePattern(format);
    const std::size_t keep = static_cast<std::size_t>(integerLength + pattern.decimals);
    if (digits.size() > keep) {
        const bool roundUp = digits[keep] >= '5';
        digits.resize(keep);
        if (roundUp) {
            std::size_t i = keep;
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i == 0) {
                digits.insert(0, 1, '1');
                ++integerLength;
            } else {
                ++digits[i - 1];
            }
        }
    } else {
        digits.append(keep - digits.size(), '0');
    }

    std::string integerPart = digits.substr(0, static_cast<std::size_t>(integerLength));
    const std::string fraction = digits.substr(static_cast<std::size_t>(integerLength));
    const std::size_t firstSignificant = integerPart.find_first_not_of('0');
    integerPart.erase(0, firstSignificant == std::string::npos ? integerPart.size() : firstSignificant);
    if (static_cast<int>(integerPart.size()) < pattern.minIntegerDigits) {
        integerPart.insert(0, static_cast<std::size_t>(pattern.minIntegerDigits) - integerPart.size(), '0');
    }

    // A value that rounds to nothing shows no sign: "-0 m" means nothing to a player.
    const bool showsSign = negative && digits.find_first_not_of('0') != std::string::npos;

    std::string result;
    if (showsSign) result += '-';
    result += integerPart;
    if (pattern.decimals > 0) {
        result += std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
        result += fraction;
    }
    return result;
}

}  // namespace

Extensions::Unit::Unit(std::string symbol_, float magnitude_, std::string format_)
    : symbol(std::move(symbol_)), magnitude(magnitude_), format(std::move(format_)) {}

std::string Extensions::ToLength(float value) {
    const float metres = modifier * value;

    // Denormal leftovers of a run that never moved count as standing still.
    if (std::fabs(metres) < 8.0f * std::numeric_limits<float>::denorm_min()) {
        return "0 " + lengthUnits[0].symbol;
    }

    const Unit* chosen = &lengthUnits[0];
    for (const Unit& unit : lengthUnits) {
        if (unit.magnitude < metres) chosen = &unit;
    }
    return FormatNumber(metres / chosen->magnitude, chosen->format) + " " + chosen->symbol;
}

}  // namespace Tolvane
