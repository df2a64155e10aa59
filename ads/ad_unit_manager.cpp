/*
 * Loads and shows adverts for one ad unit, with this object receiving the service's answers. Awake
 * picks the unit, LoadAd requests an advert for it, and ShowAd either shows one and requests the
 * next or reports through ShowNotMade that nothing was shown. A failed show ends in the same hook,
 * so a subclass handles both cases in one place.
 */
#include "ads/ad_unit_manager.hpp"

#include "ads/read_text.hpp"
#include "platform/advert/device.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/fields.hpp"

// Until this runs the chosen id is empty, so it must come before LoadAd or ShowAd; a subclass that
// overrides Awake has to call it.
void AdUnitManager::Awake() { _adUnitId = platform::RunningOnIos() ? _iOsAdUnitId : _androidAdUnitId; }

void AdUnitManager::LoadAd() {
    platform::Log("Loading Ad: " + _adUnitId);
    platform::LoadAd(_adUnitId, {*this, *this});
}

void AdUnitManager::ShowAd() {
    // The remote switch exists to turn adverts off; an advert already loaded stays for later.
    if (!ReadText::ShowAdsTest) {
        platform::Log("Ads are switched off; not showing Ad: " + _adUnitId);
        // Returning here also skips the LoadAd below, so no further advert is requested while the
        // switch is off.
        ShowNotMade();
        return;
    }
    platform::Log("Showing Ad: " + _adUnitId);
    platform::ShowAd(_adUnitId, {*this, *this});
    LoadAd();
}

void AdUnitManager::OnAdLoaded(const std::string& /*adUnit*/) {}

// A failed load is logged without a retry; the next request comes from another LoadAd call or from
// a ShowAd that passes the switch.
void AdUnitManager::OnAdFailedToLoad(const std::string& adUnit, platform::AdsLoadError error,
                                     const std::string& message) {
    platform::Log("Error loading Ad Unit: " + adUnit + " - " + std::string(platform::NameOf(error)) + " - " + message);
}

void AdUnitManager::OnShowFailure(const std::string& adUnit, platform::AdsShowError error,
                                  const std::string& message) {
    platform::Log("Error showing Ad Unit " + adUnit + ": " + std::string(platform::NameOf(error)) + " - " + message);
    ShowNotMade();
}

void AdUnitManager::OnShowStart(const std::string& /*adUnit*/) {}
void AdUnitManager::OnShowClick(const std::string& /*adUnit*/) {}
void AdUnitManager::OnShowComplete(const std::string& /*adUnit*/, platform::AdsShowCompletionState /*state*/) {}

void AdUnitManager::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Field("_androidAdUnitId", _androidAdUnitId);
    fields.Field("_iOsAdUnitId", _iOsAdUnitId);
    fields.Operation("LoadAd", &AdUnitManager::LoadAd);
    fields.Operation("ShowAd", &AdUnitManager::ShowAd);
}
