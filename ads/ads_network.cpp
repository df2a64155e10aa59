/*
 * Awake makes the newest instance current; OnDestroy clears the pointer only if it still names
 * this object.
 */
#include "ads/ads_network.hpp"

AdsNetwork* AdsNetwork::adsInstance = nullptr;
std::int32_t AdsNetwork::n = 0;
std::int32_t AdsNetwork::x = 0;

void AdsNetwork::Awake() { adsInstance = this; }

void AdsNetwork::OnDestroy() {
    if (adsInstance == this) adsInstance = nullptr;
}
