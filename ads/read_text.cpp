/*
 * Decides whether adverts may be shown. Start launches a routine that downloads a small text into
 * TextFile, and Update turns the current text into ShowAdsTest each frame, which
 * AdUnitManager::ShowAd reads before showing anything. The two sides meet only in TextFile, so a
 * download takes effect at the next check.
 */
#include "ads/read_text.hpp"

#include "ads/ios_review_request.hpp"

#include "platform/app/url_opener.hpp"
#include "platform/core/log.hpp"
#include "platform/net/offline_run.hpp"
#include "platform/net/web_text.hpp"
#include "platform/reflect/fields.hpp"

// Shared by all instances and false at first, so a ShowAd call made before the first check shows
// nothing.
bool ReadText::ShowAdsTest = false;

namespace {

// A host name, an IPv4 or bracketed IPv6 address, and an optional port: nothing that could add a
// path, a query or credentials to the address.
bool IsHost(const std::string& host) {
    // An empty host would leave an address with no server in it, so it is refused before the
    // character check.
    if (host.empty()) return false;
    for (char c : host) {
        // For example, "localhost:8080" passes, while "host/x" stops at the slash and "user@host"
        // at the at sign.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

platform::WebTextLimits LimitsOf(const ReadText& r) {
    platform::WebTextLimits limits;
    limits.connectTimeout = r.ConnectTimeout();
    limits.timeout = r.Timeout();
    // A negative int cast straight to size_t would become a huge limit, so zero and below all
    // become 0.
    limits.maxBytes = r.MaxBytes() > 0 ? static_cast<std::size_t>(r.MaxBytes()) : 0;
    limits.caFile = r.CaFile();
    return limits;
}

}  // namespace

void ReadText::Start() {
    StartRoutine(GetTextFromWWW());
    IOSReviewRequest::RequestReview();
}

void ReadText::Update() { CheckingAds(); }

platform::Routine ReadText::GetTextFromWWW() {
    // The host is checked before it is joined into the address; on this early return, as on the
    // offline one, url and TextFile keep their values.
    if (!IsHost(m_Host)) {
        platform::Log("ReadText: \"" + m_Host + "\" is not a host name; the ad switch is not downloaded");
        co_return;
    }
    if (!platform::NetworkAllowed()) {
        platform::Log("ReadText: this run is offline; the ad switch is not downloaded");
        co_return;
    }
    url = "https://" + m_Host + FILE_PATH;
    platform::WebText download(url, LimitsOf(*this));
    co_await platform::WaitForDownload(download);
    // A failed download leaves the authored text in place, so that text decides whether adverts
    // are allowed.
    if (download.Succeeded()) TextFile = download.Text();
}

void ReadText::CheckingAds() {
    // An empty text takes the other branch and allows adverts, as does "False", because the
    // comparison is exact.
    if (TextFile == "false") {
        ShowAdsTest = false;
        platform::Log("Ads Not Work After Checking");
    } else {
        ShowAdsTest = true;
        platform::Log("Ads Work After Checking");
    }
}

void ReadText::MoreApps() { platform::UrlOpener::Open(m_DeveloperPageUrl); }

void ReadText::RateUs() { platform::UrlOpener::Open(m_GamePageUrl); }

void ReadText::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Field("TextFile", TextFile);
    fields.Field("m_Host", m_Host);
    fields.Field("m_DeveloperPageUrl", m_DeveloperPageUrl);
    fields.Field("m_GamePageUrl", m_GamePageUrl);
    fields.Field("m_ConnectTimeout", m_ConnectTimeout);
    fields.Field("m_Timeout", m_Timeout);
    fields.Field("m_MaxBytes", m_MaxBytes);
    fields.Field("m_CaFile", m_CaFile);
    fields.Operation("CheckingAds", &ReadText::CheckingAds);
    fields.Operation("MoreApps", &ReadText::MoreApps);
    fields.Operation("RateUs", &ReadText::RateUs);
}
