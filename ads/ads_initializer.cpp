/*
 * Awake runs InitializeAds, which picks the game id for the platform and passes it to the
 * advertising service with the two mode flags and this object as listener. The service answers
 * later through one of the two callbacks, and neither changes any state here.
 */
#include "ads/ads_initializer.hpp"

#include "platform/advert/device.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/fields.hpp"

void AdsInitializer::Awake() { InitializeAds(); }

void AdsInitializer::InitializeAds() {
    // The id is chosen again on each call, so running the operation after editing the fields uses
    // their new values.
    _gameId = platform::RunningOnIos() ? _iOsGameId : _androidGameId;
    platform::InitializeAds(_gameId, _testMode, _enablePerPlacementMode, {*this, *this});
}

void AdsInitializer::OnInitializationComplete() { platform::Log("Advertising service initialization complete."); }

void AdsInitializer::OnInitializationFailed(platform::AdsInitializationError error, const std::string& message) {
    platform::Log("Advertising service initialization failed: " + std::string(platform::NameOf(error)) + " - " +
                  message);
}

void AdsInitializer::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Field("_androidGameId", _androidGameId);
    fields.Field("_iOsGameId", _iOsGameId);
    fields.Field("_testMode", _testMode);
    fields.Field("_enablePerPlacementMode", _enablePerPlacementMode);
    fields.Operation("InitializeAds", &AdsInitializer::InitializeAds);
}
