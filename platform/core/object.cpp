/*
 * Supplies the empty name reported by objects that do not override DisplayName.
 */
#include "platform/core/object.hpp"

namespace platform {

const std::string& Object::DisplayName() const {
    static const std::string none;
    return none;
}

}  // namespace platform
