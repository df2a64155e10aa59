// A JSON number read from text as nlohmann's parser reads it, for the quick readers of plain content.
#pragma once

#include <cstdint>

namespace platform {

/// A number of RFC 8259's grammar, of the kind the library gives it: an integer keeps its digits
/// (unsigned when it has no sign), one with a fraction or an exponent is a double.
struct PlainNumber {
    enum class Kind { kUnsigned, kSigned, kDouble };
    Kind kind = Kind::kUnsigned;
    std::uint64_t unsignedValue = 0;
    std::int64_t signedValue = 0;
    double doubleValue = 0;

    /// The value as the library's `get<double>()` gives it.
    double AsDouble() const {
        switch (kind) {
            case Kind::kUnsigned: return static_cast<double>(unsignedValue);
            case Kind::kSigned: return static_cast<double>(signedValue);
            case Kind::kDouble: break;
        }
        return doubleValue;
    }
};

/// Reads the number at `at` and moves `at` past it. False for text that is not one, and for one
/// that needs care (an integer of more than 18 digits, a double out of range): the library's to judge.
bool ReadPlainNumber(const char*& at, const char* end, PlainNumber& out);

}  // namespace platform
