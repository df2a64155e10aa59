// Made-up platform events and a small engine with an input service, for the input tests.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/event_pump.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_service.hpp"

namespace platform::input_test {

// Only the key symbol is filled in, the scancode stays zero, so code under test has to match on
// the symbol. SDL_GetKeyFromName returns SDLK_UNKNOWN for a name it does not know, so a misspelt
// name still yields an event.
inline SDL_Event KeyEvent(const std::string& name, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
    return e;
}

inline SDL_Event PadButtonEvent(int instance, const std::string& button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = instance;
    // SDL answers an unknown button name with SDL_CONTROLLER_BUTTON_INVALID, which is -1 and
    // becomes 255 in this unsigned byte.
    e.cbutton.button = static_cast<Uint8>(SDL_GameControllerGetButtonFromString(button.c_str()));
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event PadAxisEvent(int instance, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = instance;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

inline SDL_Event PadDeviceEvent(Uint32 type, int which) {
    SDL_Event e{};
    e.type = type;
    // SDL reads this number by event type: a device index when a controller is added, an instance
    // id when it is removed or remapped.
    e.cdevice.which = which;
    return e;
}

/// A finger at a normalised position of the drawing area.
inline SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

inline SDL_Event MouseButtonEvent(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event MouseMotionEvent(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event FocusLostEvent() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

/// Presses or releases a source as bindings name it: a key name, "pad:<button>" or "mouse:<button>".
inline SDL_Event SourceEvent(const std::string& source, bool down) {
    // Skipping the four characters of the prefix turns "pad:start" into "start", sent as if from
    // controller instance 0.
    if (source.starts_with("pad:")) return PadButtonEvent(0, source.substr(4), down);
    if (source == "mouse:right") return MouseButtonEvent(down, 10, 10, SDL_BUTTON_RIGHT);
    return KeyEvent(source, down);
}

inline void Send(const SDL_Event& e) { EventPump::Dispatch(e); }

/// An engine with only an input service, its log kept in memory.
class InputTest : public testing::Test {
protected:
    // The sink is swapped in the body, after the engine and its service exist, so only what is
    // logged from then on reaches the memory log.
    InputTest()
        : engine(Clock::Fixed(1.0 / 60)),
          service(engine.AddService(std::make_unique<InputService>(InputService::Settings{.openControllers = false}))) {
        RegisterInputTypes();
        previousSink = SetLogSink(log);
    }
    ~InputTest() override {
        // Shutting down before the old sink returns keeps anything logged during shutdown in this
        // test's memory log.
        engine.Shutdown();
        SetLogSink(previousSink);
    }

    void Frame() { engine.RunFrame(); }

    /// Log lines that contain `text`.
    int LogCount(const std::string& text) const {
        int n = 0;
        // Adds one for each matching line, however often the text occurs within it.
        for (const std::string& line : log->Lines()) n += line.find(text) != std::string::npos;
        return n;
    }

    /// A fresh folder for files a test writes; the test's name keeps parallel runs apart.
    std::filesystem::path TempFolder() const {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised gtest names contain slashes, which would otherwise split the name into
        // nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        const auto dir = std::filesystem::path(testing::TempDir()) / ("ardo_input_" + name);
        // Clears what an earlier run of the same test left behind; creating the scenes folder then
        // creates its parent as well.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        return dir;
    }

    static std::string WriteFile(const std::filesystem::path& path, const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a caller can open the returned path. The folder must already exist,
        // since a stream does not create one.
        std::ofstream(path) << text;
        return path.string();
    }

    std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
    std::shared_ptr<LogSink> previousSink;
    Engine engine;
    // Bound to what AddService returns from the engine, so it has to stay declared after the
    // engine.
    InputService& service;
};

}  // namespace platform::input_test
