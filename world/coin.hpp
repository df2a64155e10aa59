// The coin pick-up and the event raised once for every coin collected.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

namespace Tolvane::Collectables {

class Coin : public platform::Component {
public:
    using CoinCollectHandler = platform::Handler<Coin*>;
    /// Raised once per collected coin, before the coin's own effects.
    static inline platform::Event<Coin*> OnCoinCollected{"Coin.OnCoinCollected"};
};

}  // namespace Tolvane::Collectables
