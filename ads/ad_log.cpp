/*
 * Both functions join the ad unit, the error's name and the service's message into one line and
 * write it to the platform log.
 */
#include "ads/ad_log.hpp"

#include "platform/core/log.hpp"

void LogLoadFailure(const std::string& adUnit, platform::AdsLoadError error, const std::string& message) {
    platform::Log("Error loading Ad Unit: " + adUnit + " - " + std::string(platform::NameOf(error)) + " - " + message);
}

void LogShowFailure(const std::string& adUnit, platform::AdsShowError error, const std::string& message) {
    platform::Log("Error showing Ad Unit " + adUnit + ": " + std::string(platform::NameOf(error)) + " - " + message);
}
