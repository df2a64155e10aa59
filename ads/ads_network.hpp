// A holder for the advertising network, reachable through its static instance; it has no behaviour
// of its own.
#pragma once

#include <cstdint>

#include "platform/core/component.hpp"

class AdsNetwork : public platform::Component {
public:
    /// The instance created last.
    static AdsNetwork* adsInstance;
    static std::int32_t n;
    static std::int32_t x;

    void Awake() override;
    void OnDestroy() override;
};
