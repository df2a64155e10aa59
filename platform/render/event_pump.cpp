/*
 * Drains SDL's event queue and passes each event to a process-wide list of listeners, which are
 * known by the ids handed out when they were added.
 */
#include "platform/render/event_pump.hpp"

#include <SDL.h>

#include <vector>

namespace platform {
namespace {
struct Entry {
    int id;
    EventPump::Listener listener;
};
std::vector<Entry>& Listeners() {
    static std::vector<Entry> listeners;
    return listeners;
}
int g_nextId = 1;
}  // namespace

int EventPump::AddListener(Listener listener) {
    Listeners().push_back({g_nextId, std::move(listener)});
    return g_nextId++;
}

void EventPump::RemoveListener(int id) {
    std::erase_if(Listeners(), [id](const Entry& e) { return e.id == id; });
}

void EventPump::Poll() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Dispatch(event);
}

void EventPump::Dispatch(const SDL_Event& event) {
    // Changes made meanwhile count from the next event: a listener removed now may still get this
    // one.
    const auto listeners = Listeners();  // a listener may add or remove listeners
    for (const auto& e : listeners) e.listener(event);
}

}  // namespace platform
