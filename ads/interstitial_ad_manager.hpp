// Keeps one full-screen interstitial advert loaded and shows it when the game asks at the end of a
// run, loading the next one straight away. Every answer of the advertising service is only logged.
#pragma once

#include <string>

#include "platform/advert/advertising_service.hpp"
#include "platform/core/component.hpp"

class InterstitialAdManager : public platform::Component,
                              public platform::AdsLoadListener,
                              public platform::AdsShowListener {
public:
    /// The instance that started last.
    static InterstitialAdManager* adsManager;

    const std::string& AdUnitId() const { return _adUnitId; }

    /// Asks the service for an interstitial of `_adUnitId`.
    void LoadAd();
    /// Shows the interstitial (unless the remote switch forbids adverts) and asks for the next one
    /// at once, without waiting for the show to end.
    void ShowAd();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Describe(platform::Fields& fields) override;

    void OnAdLoaded(const std::string& adUnit) override;
    void OnAdFailedToLoad(const std::string& adUnit, platform::AdsLoadError error, const std::string& message) override;
    void OnShowFailure(const std::string& adUnit, platform::AdsShowError error, const std::string& message) override;
    void OnShowStart(const std::string& adUnit) override;
    void OnShowClick(const std::string& adUnit) override;
    void OnShowComplete(const std::string& adUnit, platform::AdsShowCompletionState state) override;

private:
    std::string _androidAdUnitId = "Interstitial_iOS";
    std::string _iOsAdUnitId = "Interstitial_iOS";
    std::string _adUnitId;
};
