// The end screen's "new best" badge (tag "NewBestImage"): shown only after a run that beat the best.
#pragma once

#include "platform/core/component.hpp"
#include "ui/tagged_toggle.hpp"

namespace Tolvane::UI {

class UINewBestImage : public TaggedToggle<platform::Component> {
public:
    static constexpr const char* TAG = "NewBestImage";
    UINewBestImage() : TaggedToggle(TAG) {}

    /// Shown when the last finished run set a new best, hidden otherwise.
    void setImagelVisible();

    void Start() override { FindTarget(); }
    void Describe(platform::Fields& fields) override;
};

}  // namespace Tolvane::UI
