// Opens the end page when a run's end is announced (after the wait that follows a death).
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace Tolvane::UI {

class UIScreen;

class UIEndScreenOpener : public platform::Component {
public:
    void Awake() override;
    void Describe(platform::Fields& fields) override;

private:
    void GameManager_OnGameEnd(int coins);

    platform::Ref<UIScreen> m_EndScreen;
};

}  // namespace Tolvane::UI
