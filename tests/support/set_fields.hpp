// Sets a component's described fields from JSON in a test, as scene data would, with "#Name"
// naming an object of the active scene by its name.
#pragma once

#include "platform/core/component.hpp"
#include "platform/reflect/variant.hpp"

namespace test {

void SetFields(platform::Component& component, const platform::Json& fields);

}  // namespace test
