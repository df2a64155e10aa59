/*
 * Scans one JSON number by hand to settle its grammar and kind, then converts it: whole numbers
 * are summed digit by digit, while a fraction or an exponent sends the text through
 * std::from_chars. The cursor is the caller's own and may have moved even when the answer is
 * false, so a caller that gives up has to restart from its own copy.
 */
#include "platform/reflect/plain_number.hpp"

#include <charconv>
#include <cstddef>
#include <system_error>

namespace platform {
namespace {

bool IsDigit(const char* at, const char* end) { return at != end && *at >= '0' && *at <= '9'; }

bool SomeDigits(const char*& at, const char* end) {
    const char* first = at;
    while (IsDigit(at, end)) ++at;
    return at != first;
}

}  // namespace

bool ReadPlainNumber(const char*& at, const char* end, PlainNumber& out) {
    const char* start = at;
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    const char* digits = at;
    if (!IsDigit(at, end)) return false;
    // A leading zero stands alone: for "012" the cursor stops at the 1, and the caller finds a
    // digit where a comma or bracket belongs.
    if (*at == '0') {
        ++at;
    } else {
        SomeDigits(at, end);
    }
    const std::size_t integerDigits = static_cast<std::size_t>(at - digits);
    bool fraction = false;
    if (at != end && *at == '.') {
        ++at;
        fraction = true;
        if (!SomeDigits(at, end)) return false;
    }
    if (at != end && (*at == 'e' || *at == 'E')) {
        ++at;
        fraction = true;
        if (at != end && (*at == '+' || *at == '-')) ++at;
        if (!SomeDigits(at, end)) return false;
    }
    if (!fraction) {
        // Up to 18 digits always fit either kind; longer ones are the library's to judge.
        if (integerDigits > 18) return false;
        std::uint64_t value = 0;
        for (const char* d = digits; d != at; ++d) value = value * 10 + static_cast<std::uint64_t>(*d - '0');
        if (negative) {
            out.kind = PlainNumber::Kind::kSigned;
            // At most 999999999999999999 here, so neither the cast nor the negation can overflow.
            out.signedValue = -static_cast<std::int64_t>(value);
        } else {
            out.kind = PlainNumber::Kind::kUnsigned;
            out.unsignedValue = value;
        }
        return true;
    }
    out.kind = PlainNumber::Kind::kDouble;
    // from_chars reads the minus sign itself, hence start and not digits.
    const auto [stop, ec] = std::from_chars(start, at, out.doubleValue);
    // Out of range either way (overflow is an error, underflow the library rounds): give up.
    return ec == std::errc() && stop == at;
}

}  // namespace platform
