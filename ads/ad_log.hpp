// The log lines for an advert that failed to load or to show, worded once for every advert component.
#pragma once

#include <string>

#include "platform/advert/advertising_service.hpp"

void LogLoadFailure(const std::string& adUnit, platform::AdsLoadError error, const std::string& message);
void LogShowFailure(const std::string& adUnit, platform::AdsShowError error, const std::string& message);
