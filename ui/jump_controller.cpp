/*
 * Follows a single finger: where it lands, a ray looks for the tagged object, whose button is kept
 * and pressed; when it lifts or is cancelled, the kept button is released, wherever the finger is
 * by then. Sliding onto the button later presses nothing, as the ray is cast only on landing.
 */
#include "ui/jump_controller.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/input/on_screen_button.hpp"

namespace Tolvane::UI {

void JumpController::Update() {
    // Two fingers are never a jump: neither a press nor a release happens while they are down.
    if (platform::Input::TouchCount() != 1) return;
    const platform::Touch touch = platform::Input::GetTouch(0);
    if (touch.phase == platform::TouchPhase::Began) {
        platform::Log("Touch begins.");
        initialPos = touch.position;
        platform::RaycastHit3D hit;
        if (platform::Input::RaycastBoxes(touch.position, hit)) {
            platform::Log("Name: " + hit.name + " tag: " + hit.tag);
            platform::GameObject* object = hit.gameObject.Get();
            if (object && object->CompareTag(JUMP_TAG)) {
                // A tagged object without this component empties the reference, so neither the
                // press nor the release at the touch's end happens.
                jumpButton = object->GetComponent<platform::OnScreenButton>();
                if (platform::OnScreenButton* button = jumpButton.Get()) button->Press();
            } else {
                platform::Log("Game object from tag not found.");
            }
        }
    }
    const bool over = touch.phase == platform::TouchPhase::Ended || touch.phase == platform::TouchPhase::Cancelled;
    if (over && jumpButton) jumpButton->Release();
}

}  // namespace Tolvane::UI
