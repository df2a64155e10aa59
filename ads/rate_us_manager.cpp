/*
 * Keeps the first manager as the shared instance and turns the rate-us action into a store link
 * followed by closing the active window.
 */
#include "ads/rate_us_manager.hpp"

#include "platform/app/url_opener.hpp"
#include "platform/core/scene.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/ui_manager.hpp"

namespace Tolvane {

void RateUsManager::Awake() {
    if (!s_instance) {
        s_instance = this;
    } else if (s_instance.Get() != this) {
        // The whole game object goes, along with any other components on it; the test above spares
        // a manager that set_instance has already registered.
        platform::Destroy(&gameObject());
    }
}

std::string RateUsManager::StoreUrl() const { return "market://details?id=" + m_PackageIdentifier; }

void RateUsManager::rateUs() {
    platform::UrlOpener::Open(StoreUrl());
    // Without an interface manager the store page is still requested and only the closing is
    // skipped.
    if (UI::UIManager* ui = UI::UIManager::Singleton()) ui->CloseActiveWindow();
}

void RateUsManager::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Field("m_PackageIdentifier", m_PackageIdentifier);
    fields.Operation("rateUs", &RateUsManager::rateUs);
}

}  // namespace Tolvane
