// The rate-us window's action: opens the game's page in the Android store app and closes the window.
// One per scene: a later one removes its own object.
#pragma once

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace Tolvane {

class RateUsManager : public platform::Component {
public:
    static RateUsManager* instance() { return s_instance.Get(); }
    static void set_instance(RateUsManager* manager) { s_instance = manager; }

    /// The store link this game's page has: "market://details?id=" and the package identifier.
    std::string StoreUrl() const;
    /// Asks for the store page, then closes the interface's active window.
    void rateUs();

    void Awake() override;
    void Describe(platform::Fields& fields) override;

private:
    static inline platform::Ref<RateUsManager> s_instance;
    /// The app's package identifier on the store (a setting).
    std::string m_PackageIdentifier = "com.ardorun.game";
};

}  // namespace Tolvane
