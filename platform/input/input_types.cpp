#include "platform/core/log.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/box_collider_3d.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/key_shortcut.hpp"
#include "platform/input/on_screen_button.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {

void RegisterInputTypes() {
    auto& registry = TypeRegistry::Global();
    registry.Register<KeyShortcut>("KeyShortcut");
    registry.Register<BoxCollider3D>("BoxCollider3D");
    registry.Register<OnScreenButton>("OnScreenButton");

    // Services are made before the scene loads, so the section reaches the run's input service; without
    // one it is still read, so that a broken section is reported all the same.
    RegisterSceneSection("input", [](const Json& section) {
        InputBindings bindings = InputBindings::FromSection(section, InputBindings::Defaults());
        if (InputService* s = InputService::Current()) s->SetBindings(std::move(bindings));
    });
}

}  // namespace platform
