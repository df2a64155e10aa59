/*
 * Static front for game code: a read asks `InputService::Current()` for the service in use and
 * passes the question on, so no input state is held here. Virtual button presses go the other way,
 * as holds that the service queues and applies when its next frame begins. Box raycasts and
 * key-name checks do not need a service.
 */
#include "platform/input/input.hpp"

#include "platform/input/bindings.hpp"
#include "platform/input/input_service.hpp"

namespace platform {

// The service is fetched on each call because it can be replaced or destroyed while the program
// runs; a kept pointer could dangle.
float Input::GetAxis(std::string_view axis) {
    const InputService* s = InputService::Current();
    return s ? s->Axis(axis) : 0.0f;
}
bool Input::GetButton(std::string_view button) {
    const InputService* s = InputService::Current();
    return s && s->Button(button);
}
bool Input::GetButtonDown(std::string_view button) {
    const InputService* s = InputService::Current();
    return s && s->ButtonDown(button);
}
bool Input::GetButtonUp(std::string_view button) {
    const InputService* s = InputService::Current();
    return s && s->ButtonUp(button);
}

// Here the service can keep what it found inside the name object, which a `string_view` has no
// room for.
float Input::GetAxis(const InputName& axis) {
    const InputService* s = InputService::Current();
    return s ? s->Axis(axis) : 0.0f;
}
bool Input::GetButton(const InputName& button) {
    const InputService* s = InputService::Current();
    return s && s->Button(button);
}
bool Input::GetButtonDown(const InputName& button) {
    const InputService* s = InputService::Current();
    return s && s->ButtonDown(button);
}
bool Input::GetButtonUp(const InputName& button) {
    const InputService* s = InputService::Current();
    return s && s->ButtonUp(button);
}

// Keys are read directly, so a change of button bindings does not affect these.
bool Input::GetKey(std::string_view key) {
    const InputService* s = InputService::Current();
    return s && s->Key(key);
}
bool Input::GetKeyDown(std::string_view key) {
    const InputService* s = InputService::Current();
    return s && s->KeyDown(key);
}
bool Input::GetKeyUp(std::string_view key) {
    const InputService* s = InputService::Current();
    return s && s->KeyUp(key);
}

bool Input::GetControllerButton(std::string_view button) {
    const InputService* s = InputService::Current();
    return s && s->ControllerButton(button);
}
bool Input::GetControllerButtonDown(std::string_view button) {
    const InputService* s = InputService::Current();
    return s && s->ControllerButtonDown(button);
}
bool Input::GetControllerButtonUp(std::string_view button) {
    const InputService* s = InputService::Current();
    return s && s->ControllerButtonUp(button);
}

bool Input::GetMouseButton(int button) {
    const InputService* s = InputService::Current();
    return s && s->MouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    const InputService* s = InputService::Current();
    return s && s->MouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    const InputService* s = InputService::Current();
    return s && s->MouseButtonUp(button);
}
Vector2 Input::MousePosition() {
    const InputService* s = InputService::Current();
    return s ? s->MousePosition() : Vector2{};
}

int Input::TouchCount() {
    const InputService* s = InputService::Current();
    return s ? s->TouchCount() : 0;
}
Touch Input::GetTouch(int index) {
    const InputService* s = InputService::Current();
    return s ? s->GetTouch(index) : Touch{};
}

// All on-screen buttons count as one holder: one release ends their hold on this name, while a key
// or a script can still keep the button down.
void Input::PressVirtualButton(std::string_view button) {
    if (InputService* s = InputService::Current()) s->HoldButton(button, InputService::Holder::OnScreen, true);
}
void Input::ReleaseVirtualButton(std::string_view button) {
    if (InputService* s = InputService::Current()) s->HoldButton(button, InputService::Holder::OnScreen, false);
}

// The qualified name reaches the free function; unqualified, it would find this member again and
// recurse.
bool Input::RaycastBoxes(Vector2 screenPoint, RaycastHit3D& hit) { return platform::RaycastBoxes(screenPoint, hit); }

bool Input::IsKeyName(std::string_view key) { return KeyCodeFromName(key).has_value(); }

}  // namespace platform
