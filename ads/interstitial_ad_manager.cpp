#include "ads/interstitial_ad_manager.hpp"

#include "ads/ad_log.hpp"
#include "ads/read_text.hpp"
#include "platform/advert/device.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/fields.hpp"

InterstitialAdManager* InterstitialAdManager::adsManager = nullptr;

void InterstitialAdManager::Awake() { _adUnitId = platform::RunningOnIos() ? _iOsAdUnitId : _androidAdUnitId; }

void InterstitialAdManager::Start() {
    adsManager = this;
    LoadAd();
}

void InterstitialAdManager::OnDestroy() {
    if (adsManager == this) adsManager = nullptr;
}

void InterstitialAdManager::LoadAd() {
    platform::Log("Loading Ad: " + _adUnitId);
    platform::LoadAd(_adUnitId, {*this, *this});
}

void InterstitialAdManager::ShowAd() {
    // The remote switch exists to turn adverts off; the interstitial already loaded stays for later.
    if (!ReadText::ShowAdsTest) {
        platform::Log("Ads are switched off; not showing Ad: " + _adUnitId);
        return;
    }
    platform::Log("Showing Ad: " + _adUnitId);
    platform::ShowAd(_adUnitId, {*this, *this});
    LoadAd();
}

void InterstitialAdManager::OnAdLoaded(const std::string& /*adUnit*/) {}

void InterstitialAdManager::OnAdFailedToLoad(const std::string& adUnit, platform::AdsLoadError error,
                                             const std::string& message) {
    LogLoadFailure(adUnit, error, message);
}

void InterstitialAdManager::OnShowFailure(const std::string& adUnit, platform::AdsShowError error,
                                          const std::string& message) {
    LogShowFailure(adUnit, error, message);
}

void InterstitialAdManager::OnShowStart(const std::string& /*adUnit*/) {}
void InterstitialAdManager::OnShowClick(const std::string& /*adUnit*/) {}
void InterstitialAdManager::OnShowComplete(const std::string& /*adUnit*/, platform::AdsShowCompletionState /*state*/) {}

void InterstitialAdManager::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Field("_androidAdUnitId", _androidAdUnitId);
    fields.Field("_iOsAdUnitId", _iOsAdUnitId);
    fields.Operation("LoadAd", &InterstitialAdManager::LoadAd);
    fields.Operation("ShowAd", &InterstitialAdManager::ShowAd);
}
