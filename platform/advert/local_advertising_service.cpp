/*
 * Answers advert requests with no network: each answer is a closure queued by Later and run by
 * BeginFrame. Load's answer marks a unit ready; Show requires that mark, uses it up and opens a
 * TestAdvertPage, whose callbacks feed the same queue. Listeners are looked up only when an answer
 * runs, so one whose owner has gone by then is skipped.
 */
#include "platform/advert/local_advertising_service.hpp"

#include <algorithm>
#include <utility>

namespace platform {
namespace {
constexpr const char* kUnreachable = "the local test service is set to be unreachable";
constexpr const char* kShowFails = "the local test service is set to fail every show";
}  // namespace

void LocalAdvertisingService::Initialize(const std::string& gameId, bool /*testMode*/, bool /*perPlacementLoading*/,
                                         AdsListener<AdsInitializationListener> listener) {
    Later([this, gameId, listener] {
        AdsInitializationListener* l = listener.Get();
        if (!l) return;
        if (m_settings.outcome == Outcome::FailLoading) {
            l->OnInitializationFailed(AdsInitializationError::InternalError, kUnreachable);
        } else if (gameId.empty()) {
            // The test service accepts any identifier but an empty one, as a real one would refuse it.
            l->OnInitializationFailed(AdsInitializationError::InvalidArgument, "no game identifier");
        } else {
            l->OnInitializationComplete();
        }
    });
}

void LocalAdvertisingService::Load(const std::string& adUnit, AdsListener<AdsLoadListener> listener) {
    Later([this, adUnit, listener] {
        // The unit becomes ready even if the listener has gone, so only the calls to it are
        // guarded.
        AdsLoadListener* l = listener.Get();
        if (adUnit.empty()) {
            if (l) l->OnAdFailedToLoad(adUnit, AdsLoadError::InvalidArgument, "no ad unit");
        } else if (m_settings.outcome == Outcome::FailLoading) {
            if (l) l->OnAdFailedToLoad(adUnit, AdsLoadError::Timeout, kUnreachable);
        } else {
            m_ready.insert(adUnit);
            if (l) l->OnAdLoaded(adUnit);
        }
    });
}

void LocalAdvertisingService::Show(const std::string& adUnit, AdsListener<AdsShowListener> listener) {
    // Refusals are decided now but told through Later, so Show never calls the listener itself.
    auto fail = [this, adUnit, listener](AdsShowError error, std::string message) {
        Later([adUnit, listener, error, message = std::move(message)] {
            if (AdsShowListener* l = listener.Get()) l->OnShowFailure(adUnit, error, message);
        });
    };
    if (m_page) return fail(AdsShowError::AlreadyShowing, "another advert is on screen");
    if (m_settings.outcome == Outcome::FailShowing) return fail(AdsShowError::VideoPlayerError, kShowFails);
    // Units become ready only when Load's answer runs: a first Load("A") followed by Show("A")
    // with no BeginFrame between them ends in NotReady.
    if (!m_ready.contains(adUnit)) return fail(AdsShowError::NotReady, "no advert of this unit is loaded");

    const auto& rewarded = m_settings.rewardedUnits;
    const bool isRewarded = std::find(rewarded.begin(), rewarded.end(), adUnit) != rewarded.end();
    TestAdvertPage* page =
        TestAdvertPage::Open(isRewarded ? TestAdvertPage::Kind::RewardedVideo : TestAdvertPage::Kind::Interstitial,
                             adUnit, isRewarded ? m_settings.rewardedLength : m_settings.interstitialLength);
    if (!page) return fail(AdsShowError::InternalError, "no scene to show the advert in");
    // Used up only once a page is open, so a refused show keeps its advert. The set holds a unit
    // once: two loads in a row still allow one show.
    m_ready.erase(adUnit);
    m_page = page;
    page->onClick = [this, adUnit, listener] {
        Later([adUnit, listener] {
            if (AdsShowListener* l = listener.Get()) l->OnShowClick(adUnit);
        });
    };
    page->onEnd = [this, adUnit, listener](AdsShowCompletionState state) {
        Later([adUnit, listener, state] {
            if (AdsShowListener* l = listener.Get()) l->OnShowComplete(adUnit, state);
        });
    };
    // Queued before any press or ending of the page can queue its own answer, so OnShowStart is
    // heard first.
    Later([adUnit, listener] {
        if (AdsShowListener* l = listener.Get()) l->OnShowStart(adUnit);
    });
}

void LocalAdvertisingService::BeginFrame() {
    // Answers asked for while these run wait for the next frame, as a real service's would.
    std::swap(m_pending, m_delivering);
    // An answer may call Load or Show, which push onto m_pending; looping over that vector
    // directly would let it grow under the loop.
    for (auto& answer : m_delivering) answer();
    m_delivering.clear();
}

void LocalAdvertisingService::Shutdown() {
    m_pending.clear();
    m_page = nullptr;
}

}  // namespace platform
