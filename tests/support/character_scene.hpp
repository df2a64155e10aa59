// A small scene with the runner, the second character, ground, a camera rig and the game controller,
// played with the engine's real services, headless.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "characters/ardo_character.hpp"
#include "characters/ground_check.hpp"
#include "characters/skeleton.hpp"
#include "characters/zibbo.hpp"
#include "game/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace test {

class CharacterScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Frames(int n);
    /// Starts the run with the second character already gone, as once it has left.
    void StartWithoutZibbo();
    platform::GameObject* Object(const std::string& name) const;
    void Teleport(platform::GameObject* o, platform::Vector3 p);

    std::unique_ptr<platform::Engine> engine;
    Tolvane::GameManager* game = nullptr;
    Tolvane::Characters::ArdoCharacter* ardo = nullptr;
    Tolvane::Characters::zibbo* zib = nullptr;
    platform::Rigidbody2D* body = nullptr;
};

}  // namespace test
