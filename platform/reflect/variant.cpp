/*
 * Turns a JSON value into an operation's argument, and names the kind of value an argument holds.
 * Whole numbers become int and other numbers float, null becomes the empty alternative, and arrays
 * and objects give nullopt.
 */
#include "platform/reflect/variant.hpp"

#include <cmath>
#include <limits>

namespace platform {

std::optional<Variant> VariantFromJson(const Json& value) {
    if (value.is_boolean()) return Variant(value.get<bool>());
    // A number that does not fit the argument's type is no argument at all, never a wrapped one.
    if (value.is_number_unsigned())
        return value.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max())
                   ? std::optional<Variant>(Variant(value.get<int>()))
                   : std::nullopt;
    // Also true of unsigned values, but those have returned above, so only signed ones arrive:
    // -2147483648 passes and -2147483649 does not.
    if (value.is_number_integer()) {
        const long long i = value.get<long long>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return Variant(static_cast<int>(i));
    }
    if (value.is_number()) {
        const double x = value.get<double>();
        // Written as a negated <= so that NaN, which fails every such comparison, is refused along
        // with values like 1e39.
        if (!(std::abs(x) <= std::numeric_limits<float>::max())) return std::nullopt;
        return Variant(static_cast<float>(x));
    }
    if (value.is_string()) return Variant(value.get<std::string>());
    if (value.is_null()) return Variant(std::monostate{});
    return std::nullopt;
}

std::string DescribeVariant(const Variant& v) {
    // The cases follow the order of the alternatives in Variant and must change with it. A null
    // Object* still counts as "an object".
    switch (v.index()) {
        case 0: return "nothing";
        case 1: return "a boolean";
        case 2: return "an integer";
        case 3: return "a number";
        case 4: return "a string";
        default: return "an object";
    }
}

}  // namespace platform
