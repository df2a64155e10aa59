// The menu buttons' fixture scene played through the engine's standard headless services: a game
// controller, an audio manager with a click, a canvas with plain, sound and share buttons, and a jump
// button that screen rays find.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"

namespace test {

class ButtonSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::GameObject* Object(const std::string& name) const;
    template <class T>
    T* Get(const std::string& name) const {
        platform::GameObject* object = Object(name);
        return object ? object->GetComponent<T>() : nullptr;
    }
    void Frames(int n);
    /// A touch of finger `id` at a pixel of the 1280 x 720 picture, seen from the next frame.
    static void Touch(int id, platform::TouchPhase phase, platform::Vector2 at = {});
    /// A tap: down in one frame, up in the next.
    void Tap(platform::Vector2 at);
    int LogCount(const std::string& text) const;

    std::unique_ptr<platform::Engine> engine;
    std::shared_ptr<platform::MemoryLogSink> log = std::make_shared<platform::MemoryLogSink>();
    std::shared_ptr<platform::LogSink> previousSink;
};

}  // namespace test
