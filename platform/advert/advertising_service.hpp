// An outside advertising service as the game sees it: start it, load an ad unit, show it, and hear
// back through listeners on the main thread. Which service stands behind it is the run's choice.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/engine.hpp"
#include "platform/core/object.hpp"

namespace platform {

enum class AdsInitializationError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class AdsLoadError { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class AdsShowError {
    Unknown,
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    InternalError,
};
/// How a shown advert ended: watched to its end, closed early, or not known.
enum class AdsShowCompletionState { Completed, Skipped, Unknown };

/// The enumerator's own name ("NoFill"), for log lines.
std::string_view NameOf(AdsInitializationError error);
std::string_view NameOf(AdsLoadError error);
std::string_view NameOf(AdsShowError error);
std::string_view NameOf(AdsShowCompletionState state);

class AdsInitializationListener {
public:
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdsInitializationError error, const std::string& message) = 0;

protected:
    ~AdsInitializationListener() = default;
};

class AdsLoadListener {
public:
    virtual void OnAdLoaded(const std::string& adUnit) = 0;
    virtual void OnAdFailedToLoad(const std::string& adUnit, AdsLoadError error, const std::string& message) = 0;

protected:
    ~AdsLoadListener() = default;
};

class AdsShowListener {
public:
    virtual void OnShowFailure(const std::string& adUnit, AdsShowError error, const std::string& message) = 0;
    virtual void OnShowStart(const std::string& adUnit) = 0;
    virtual void OnShowClick(const std::string& adUnit) = 0;
    virtual void OnShowComplete(const std::string& adUnit, AdsShowCompletionState state) = 0;

protected:
    ~AdsShowListener() = default;
};

/// A listener and the object it belongs to: a listener whose object is gone is never called.
template <class L>
class AdsListener {
public:
    AdsListener() = default;
    AdsListener(const Object& owner, L& listener) : m_owner(&owner), m_listener(&listener) {}
    L* Get() const { return m_owner.Get() ? m_listener : nullptr; }

private:
    Ref<const Object> m_owner;
    L* m_listener = nullptr;
};

/// Answers come later, on the main thread, never from inside the call that asked.
class AdvertisingService : public Service {
public:
    virtual void Initialize(const std::string& gameId, bool testMode, bool perPlacementLoading,
                            AdsListener<AdsInitializationListener> listener) = 0;
    virtual void Load(const std::string& adUnit, AdsListener<AdsLoadListener> listener) = 0;
    virtual void Show(const std::string& adUnit, AdsListener<AdsShowListener> listener) = 0;

    /// The running engine's advertising service, or none (a run without adverts).
    static AdvertisingService* Find();
};

// The three requests through the running engine's service. Without one the listener hears the
// failure an unreachable service would give, at once.
void InitializeAds(const std::string& gameId, bool testMode, bool perPlacementLoading,
                   AdsListener<AdsInitializationListener> listener);
void LoadAd(const std::string& adUnit, AdsListener<AdsLoadListener> listener);
void ShowAd(const std::string& adUnit, AdsListener<AdsShowListener> listener);

}  // namespace platform
