// The one place where the platform's event queue is read; the window and input both listen to it.
#pragma once

#include <functional>

union SDL_Event;

namespace platform {

class EventPump {
public:
    using Listener = std::function<void(const SDL_Event&)>;
    /// Listeners are called in the order they were added, for every event polled.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    /// Reads every pending event (when the platform's event system is running) and hands it on.
    static void Poll();
    /// Hands one event to the listeners (tests inject events this way).
    static void Dispatch(const SDL_Event& event);
};

}  // namespace platform
