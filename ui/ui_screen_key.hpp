// A key that presses a button of a page while the page is open ("Space" runs from the start page), so
// what a page shows and what its keys do stay one thing.
#pragma once

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace platform {
class UiButton;
}

namespace Tolvane::UI {

class UIScreen;

class UIScreenKey : public platform::Component {
public:
    void Update() override;
    void Describe(platform::Fields& fields) override;

private:
    std::string m_Key = "Space";
    platform::Ref<UIScreen> m_Screen;
    platform::Ref<platform::UiButton> m_Button;
};

}  // namespace Tolvane::UI
