// The displays' fixture scene: a game controller with a test runner, the in-game texts, the end
// screen's texts, images and second-chance controls with their tagged targets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "support/test_character.hpp"

namespace test {

class DisplaySceneTest : public ::testing::Test {
protected:
    void SetUp() override;

    /// The object of that name, active or not.
    platform::GameObject* Object(const std::string& name) const;
    template <class T>
    T* Get(const std::string& name) const {
        platform::GameObject* object = Object(name);
        return object ? object->GetComponent<T>() : nullptr;
    }
    void Frames(int n);
    /// Calls a described operation without arguments, as the scene's wiring does.
    static void Call(platform::Object& target, const char* operation);
    /// Collects `n` coins through the pick-up event, as the coins of the world do.
    static void CollectCoins(int n);
    /// Runs to `score` and dies there; the end of the run is announced 1.2 s of real time later.
    void DieAt(float score);
    /// Lets the 1.2 s pass until the end of the run is announced.
    void AwaitEnd();
    /// Starts over: the score reset, the runner alive again at x 0.
    void StartOver();

    std::unique_ptr<platform::Engine> engine;
    Tolvane::GameManager* game = nullptr;
    TestCharacter* runner = nullptr;
};

}  // namespace test
