/*
 * Puts the interface's component types into the global type registry, each under a literal name.
 * The names are strings apart from the classes, so renaming a class leaves its registered name as
 * it was.
 */
#include "platform/ui/ui_types.hpp"

#include "platform/reflect/registry.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_group.hpp"
#include "platform/ui/ui_ray_target.hpp"
#include "platform/ui/ui_text.hpp"

namespace platform {

void RegisterUiTypes() {
    auto& registry = TypeRegistry::Global();
    registry.Register<Canvas>("Canvas");
    registry.Register<UiWidget>("UiWidget");
    registry.Register<UiImage>("UiImage");
    registry.Register<UiText>("UiText");
    registry.Register<UiButton>("UiButton");
    registry.Register<UiGroup>("UiGroup");
    registry.Register<UiRayTarget>("UiRayTarget");
}

}  // namespace platform
