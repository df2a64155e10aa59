/*
 * Passes ad requests on to the current engine's advertising service and gives readable names to
 * its result codes. The three request functions share one path: they look the service up anew on
 * each call and hand it the listener. Where there is no service, they report failure to the
 * listener themselves, so the caller still gets an answer.
 */
#include "platform/advert/advertising_service.hpp"

namespace platform {

namespace {
constexpr const char* kNoService = "no advertising service in this run";
}

// The returned view points at a string literal, so it stays valid for the whole program.
std::string_view NameOf(AdsInitializationError error) {
    switch (error) {
        case AdsInitializationError::Unknown: return "Unknown";
        case AdsInitializationError::InternalError: return "InternalError";
        case AdsInitializationError::InvalidArgument: return "InvalidArgument";
        case AdsInitializationError::AdBlockerDetected: return "AdBlockerDetected";
    }
    // Reached only by a value outside the listed cases, such as a number cast to the enum.
    return "Unknown";
}

std::string_view NameOf(AdsLoadError error) {
    switch (error) {
        case AdsLoadError::Unknown: return "Unknown";
        case AdsLoadError::InitializeFailed: return "InitializeFailed";
        case AdsLoadError::InternalError: return "InternalError";
        case AdsLoadError::InvalidArgument: return "InvalidArgument";
        case AdsLoadError::NoFill: return "NoFill";
        case AdsLoadError::Timeout: return "Timeout";
    }
    return "Unknown";
}

std::string_view NameOf(AdsShowError error) {
    switch (error) {
        case AdsShowError::Unknown: return "Unknown";
        case AdsShowError::NotInitialized: return "NotInitialized";
        case AdsShowError::NotReady: return "NotReady";
        case AdsShowError::VideoPlayerError: return "VideoPlayerError";
        case AdsShowError::InvalidArgument: return "InvalidArgument";
        case AdsShowError::NoConnection: return "NoConnection";
        case AdsShowError::AlreadyShowing: return "AlreadyShowing";
        case AdsShowError::InternalError: return "InternalError";
    }
    return "Unknown";
}

std::string_view NameOf(AdsShowCompletionState state) {
    switch (state) {
        case AdsShowCompletionState::Completed: return "Completed";
        case AdsShowCompletionState::Skipped: return "Skipped";
        case AdsShowCompletionState::Unknown: return "Unknown";
    }
    return "Unknown";
}

// Null both when no engine is current and when the engine has no such service, so callers need a
// single test.
AdvertisingService* AdvertisingService::Find() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetService<AdvertisingService>() : nullptr;
}

void InitializeAds(const std::string& gameId, bool testMode, bool perPlacementLoading,
                   AdsListener<AdsInitializationListener> listener) {
    if (AdvertisingService* service = AdvertisingService::Find()) {
        service->Initialize(gameId, testMode, perPlacementLoading, listener);
    } else if (auto* l = listener.Get()) {
        // This callback runs before InitializeAds returns, so a listener must be ready for it by
        // the time of the call. If Get gives null, the failure goes unreported.
        l->OnInitializationFailed(AdsInitializationError::InternalError, kNoService);
    }
}

void LoadAd(const std::string& adUnit, AdsListener<AdsLoadListener> listener) {
    if (AdvertisingService* service = AdvertisingService::Find()) {
        service->Load(adUnit, listener);
    } else if (auto* l = listener.Get()) {
        // The missing service is reported as a failed initialization, with the ad unit passed back
        // so that a listener can tell its requests apart.
        l->OnAdFailedToLoad(adUnit, AdsLoadError::InitializeFailed, kNoService);
    }
}

void ShowAd(const std::string& adUnit, AdsListener<AdsShowListener> listener) {
    if (AdvertisingService* service = AdvertisingService::Find()) {
        service->Show(adUnit, listener);
    } else if (auto* l = listener.Get()) {
        // Showing has its own code for the same situation, NotInitialized, so listeners cannot
        // test for one shared value across loading and showing.
        l->OnShowFailure(adUnit, AdsShowError::NotInitialized, kNoService);
    }
}

}  // namespace platform
