// A pop-up window shown over the pages (the rate-us window).
#pragma once

#include "platform/core/component.hpp"

namespace Tolvane::UI {

/// Until the animated windows arrive, a window is shown by activating its object.
class UIWindow : public platform::Component {
public:
    void Open();
    void Close();
    void Describe(platform::Fields& fields) override;
};

}  // namespace Tolvane::UI
