/*
 * Builds the engine the fixture scenes run in, the same way for each test.
 */
#include "support/game_engine.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "game/game_types.hpp"
#include "platform/app/services.hpp"
#include "platform/core/random.hpp"
#include "support/probe.hpp"

namespace test {

std::string FixturesDir() { return std::string(ARDO_SOURCE_DIR) + "/tests/fixtures"; }

std::unique_ptr<platform::Engine> MakeGameEngine() {
    // Scenes name their components by type, so both sets are registered before a caller can load
    // one.
    Tolvane::RegisterGameTypes();
    RegisterTestTypes();
    // Reseeding here gives each engine the same random sequence, whatever ran before.
    platform::Random::Seed(1);
    auto engine = std::make_unique<platform::Engine>(platform::Clock::Fixed(1.0 / 60));
    platform::RunOptions options;
    options.headless = true;
    std::ostringstream err;
    if (const auto status = platform::AddStandardServices(*engine, options, err)) {
        ADD_FAILURE() << "the standard services did not start (" << *status << "): " << err.str();
        return nullptr;
    }
    return engine;
}

}  // namespace test
