// Pauses a run when the application goes to the background (the window loses the focus or is
// minimised) and shows the pause page; coming back resumes nothing, the player does.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace Tolvane::UI {

class UIScreen;

class PauseOnFocusLoss : public platform::Component {
public:
    void OnApplicationPause(bool paused) override;
    void Describe(platform::Fields& fields) override;

private:
    platform::Ref<UIScreen> m_PauseScreen;
};

}  // namespace Tolvane::UI
