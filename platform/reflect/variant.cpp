#include "platform/reflect/variant.hpp"

namespace platform {

std::optional<Variant> VariantFromJson(const Json& value) {
    if (value.is_boolean()) return Variant(value.get<bool>());
    if (value.is_number_integer()) return Variant(value.get<int>());
    if (value.is_number()) return Variant(value.get<float>());
    if (value.is_string()) return Variant(value.get<std::string>());
    if (value.is_null()) return Variant(std::monostate{});
    return std::nullopt;
}

std::string DescribeVariant(const Variant& v) {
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
