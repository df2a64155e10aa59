// A full-screen page of the interface (start, in-game, pause, end); one is shown at a time.
#pragma once

#include "platform/core/component.hpp"

namespace Tolvane::UI {

/// Until the animated pages arrive, a page is shown by activating its object.
class UIScreen : public platform::Component {
public:
    void Open();
    void Close();
    void Describe(platform::Fields& fields) override;
};

}  // namespace Tolvane::UI
