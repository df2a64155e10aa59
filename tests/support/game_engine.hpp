// A headless engine ready to play game fixtures: the game's and the tests' types registered, the
// random source seeded, fixed 1/60 s frames, and the engine's standard services.
#pragma once

#include <memory>
#include <string>

#include "platform/core/engine.hpp"

namespace test {

/// The folder of the tests' fixture content (scenes/, templates/, sprites/ ...).
std::string FixturesDir();

/// None, with a test failure naming why, when a service cannot start.
std::unique_ptr<platform::Engine> MakeGameEngine();

}  // namespace test
