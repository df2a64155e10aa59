// An on-screen button of the virtual input layer: pressing and releasing it holds and lets go of the
// named virtual button ("Jump") that game code reads like a key.
#pragma once

#include <string>

#include "platform/core/component.hpp"

namespace platform {

class OnScreenButton : public Component {
public:
    const std::string& Button() const { return m_Button; }
    /// The button reads as held from the next frame, until `Release`.
    void Press();
    void Release();
    bool Pressed() const { return m_pressed; }

    void Describe(Fields& fields) override;
    /// A button that goes away while held lets go, so the virtual button is never stuck down.
    void OnDisable() override;

private:
    std::string m_Button = "Jump";
    bool m_pressed = false;
};

}  // namespace platform
