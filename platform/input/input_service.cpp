/*
 * Turns SDL events, on-screen presses and script commands into input state that holds still for a
 * frame. They all become actions in one queue; `BeginFrame` clears the last frame's edges, polls
 * SDL, then applies the queue in order of arrival. Applying updates the physical sources, which
 * press the buttons bound to them, and the touches, which the left mouse button also feeds. The
 * read methods change nothing but lookup caches. `InputName` objects keep pointers into the maps,
 * so whatever moves or adds a named entry must also take a new names generation.
 */
#include "platform/input/input_service.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/event_pump.hpp"

namespace platform {
namespace input_detail {

/// The few sources holding one button down: a plain list of recycled memory, which keeps its room
/// between presses, so that pressing and letting go never touches the heap.
class HolderSet {
public:
    void insert(std::int64_t source) {
        if (!count(source)) m_sources.push_back(source);
    }
    void erase(std::int64_t source) { std::erase(m_sources, source); }
    std::size_t count(std::int64_t source) const {
        return std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end() ? 1 : 0;
    }
    bool empty() const { return m_sources.empty(); }

private:
    std::vector<std::int64_t, detail::PoolAllocator<std::int64_t>> m_sources;
};

// A button is held while at least one source holds it. With Space and W bound to Jump, pressing
// Space sets `down`, adding W sets nothing, letting go of Space sets nothing, and letting go of W
// sets `up`. Both flags last until `StartFrame` clears them, so a press and release applied in one
// frame leave both set with no holder.
struct ButtonState {
    HolderSet holders;  // the sources holding it down now
    bool down = false;
    bool up = false;

    void Set(std::int64_t source, bool held) {
        const bool was = !holders.empty();
        if (held) holders.insert(source);
        else holders.erase(source);
        const bool now = !holders.empty();
        if (!was && now) down = true;
        if (was && !now) up = true;
    }
};

}  // namespace input_detail
namespace {

using input_detail::ButtonState;


// Live services in order of creation; the last is the current one, so destroying it hands the role
// back to the one made before it.
std::vector<InputService*>& LiveServices() {
    static std::vector<InputService*> services;
    return services;
}

// The kind sits in the upper 32 bits of an id, so mouse button 1 and controller button 1 get
// different ids and can share the tables.
std::int64_t KeyId(std::int32_t code) { return InputSource{InputSource::Kind::Key, code}.Id(); }
std::int64_t PadId(int button) { return InputSource{InputSource::Kind::Pad, button}.Id(); }
std::int64_t MouseId(int button) { return InputSource{InputSource::Kind::Mouse, button}.Id(); }
std::int64_t HolderId(InputService::Holder holder) {
    return InputSource{InputSource::Kind::Holder, static_cast<std::int32_t>(holder)}.Id();
}

enum class Origin : std::uint8_t { Finger, Mouse, Script };

/// What tells one touch from another across its events: SDL's touch device and finger, the mouse, or
/// the id a script gave.
struct ContactKey {
    Origin origin = Origin::Finger;
    std::int64_t device = 0;
    std::int64_t finger = 0;
    friend bool operator==(const ContactKey&, const ContactKey&) = default;
};

struct Contact {
    ContactKey key;
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    // Set when the touch lifted in the frame it began: it is reported as ended in the next frame, so
    // that a quick tap is seen as both.
    std::optional<TouchPhase> deferredEnd;

    // A touch with a deferred end still shows as Began but takes no more events; a new landing of
    // the same finger opens another contact.
    bool Live() const { return phase != TouchPhase::Ended && phase != TouchPhase::Cancelled && !deferredEnd; }
};

struct PadState {
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
    std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
};

struct ControllerCloser {
    void operator()(SDL_GameController* pad) const { SDL_GameControllerClose(pad); }
};
using ControllerHandle = std::unique_ptr<SDL_GameController, ControllerCloser>;

// The queued things that happen to input, in the order they arrived.
struct KeyEdge {
    std::int32_t code;
    bool down;
};
struct KeyTap {
    std::int32_t code;
};
struct MouseButtonEdge {
    int button;
    bool down;
    Vector2 position;
};
struct MouseMove {
    Vector2 position;
};
struct FingerAction {
    ContactKey key;
    TouchPhase phase;
    Vector2 position;
    bool hasPosition;
};
struct PadButtonEdge {
    int instance;
    int button;
    bool down;
};
struct PadAxisMove {
    int instance;
    int axis;
    float value;
};
// SDL names a newly added controller by its device index, which can change as others come and go;
// its other controller events carry the instance id.
struct PadAdded {
    int deviceIndex;
};
struct PadRemoved {
    int instance;
};
// Owns a copy of the name, because the action outlives the call that queued it.
struct ButtonHold {
    std::string button;
    InputService::Holder holder;
    bool held;
};
struct AxisOverride {
    std::string axis;
    float value;
};
struct FocusLost {};
struct FocusGained {};

using Action = std::variant<KeyEdge, KeyTap, MouseButtonEdge, MouseMove, FingerAction, PadButtonEdge, PadAxisMove,
                            PadAdded, PadRemoved, ButtonHold, AxisOverride, FocusLost, FocusGained>;

struct SourceState {
    bool held = false;
    bool down = false;
    bool up = false;
};


// A raw -32768 divides to slightly below -1, hence the clamp. A left stick pushed fully down reads
// 32767, becomes 1 and is flipped to -1.
float StickValue(Sint16 raw, int axis) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    // SDL's sticks point down for positive y; the game's y points up.
    if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
    return v;
}

std::string PhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

}  // namespace

/// Numbers every set of names any input service has had, so that a name looked up in one set is
/// never mistaken for one of another.
std::uint64_t NextNamesGeneration() {
    static std::uint64_t last = 0;
    return ++last;
}

// The service's data, on the heap at a fixed address. The event listener relies on that, as it
// captures a plain pointer to it.
struct InputService::State {
    Settings settings;
    /// Changes whenever a button or axis may have moved or appeared: a rebind, a new button or override.
    std::uint64_t namesGeneration = NextNamesGeneration();
    bool controllersStarted = false;
    int listenerId = 0;
    Vector2 screen{1280, 720};

    InputBindings bindings;
    std::unordered_map<std::int64_t, std::vector<std::string>> buttonsOf;  // source -> the buttons bound to it
    std::unordered_map<std::int64_t, SourceState> sources;
    std::map<std::string, ButtonState, std::less<>> buttons;
    std::map<std::string, float, std::less<>> axisOverrides;
    std::vector<Contact> contacts;
    int sourcesDown = 0;  // keys, mouse and controller buttons that went down this frame
    // Some button or source may have gone down or up since the flags were last cleared: most frames
    // nothing is pressed or let go, and the flags need no clearing.
    bool edges = false;
    Vector2 mouse;
    std::map<int, PadState> pads;
    std::map<int, ControllerHandle> controllers;
    // Recycled memory, kept for its room: the first press of a run takes nothing from the heap either.
    std::vector<Action, detail::PoolAllocator<Action>> queue;
    std::vector<Action, detail::PoolAllocator<Action>> applying;  // the queue being applied
    // The window's focus as this frame's events left it, and whether the scene has been told of it.
    bool focused = true;
    bool sceneFocused = true;

    // Unknown names are kept too, as an empty value, so that reading a key every frame does not
    // ask SDL again.
    mutable std::map<std::string, std::optional<std::int32_t>, std::less<>> keyCodes;
    mutable std::set<std::string, std::less<>> warned;

    float AxisValue(const AxisBinding& b) const;

    // Reads can run every frame, so a misspelt name would otherwise fill the log; `insert` tells
    // whether the line is new.
    void WarnOnce(const std::string& line) const {
        if (warned.insert(line).second) Log(line);
    }

    std::optional<std::int32_t> KeyCode(std::string_view name) const {
        auto it = keyCodes.find(name);
        if (it == keyCodes.end()) it = keyCodes.emplace(std::string(name), KeyCodeFromName(name)).first;
        if (!it->second) WarnOnce("Input: there is no key '" + std::string(name) + "'");
        return it->second;
    }

    // Searches without inserting: a read must not create an entry for a source that has had no
    // event, and null then counts as not pressed.
    const SourceState* Source(std::int64_t id) const {
        auto it = sources.find(id);
        return it == sources.end() ? nullptr : &it->second;
    }
    const SourceState* KeySource(std::string_view name) const {
        auto code = KeyCode(name);
        return code ? Source(KeyId(*code)) : nullptr;
    }
    const SourceState* PadSource(std::string_view name) const {
        auto button = ControllerButtonFromName(name);
        if (!button) {
            WarnOnce("Input: there is no controller button '" + std::string(name) + "'");
            return nullptr;
        }
        return Source(PadId(*button));
    }
    // Indices follow the game's order of left, right, middle, whereas SDL numbers the middle
    // button 2 and the right one 3, so index 1 maps to SDL's 3.
    const SourceState* MouseSource(int index) const {
        static constexpr int kSdlButton[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
        if (index < 0 || index > 2) return nullptr;
        return Source(MouseId(kSdlButton[index]));
    }
    const ButtonState* FindButton(std::string_view name) const {
        auto it = buttons.find(name);
        if (it != buttons.end()) return &it->second;
        WarnOnce("Input: there is no button '" + std::string(name) + "'");
        return nullptr;
    }
    bool Held(const std::vector<InputSource>& list) const {
        return std::any_of(list.begin(), list.end(), [&](const InputSource& s) {
            const SourceState* st = Source(s.Id());
            return st && st->held;
        });
    }

    // Builds the button table afresh from the new bindings and the sources held right now, then
    // carries over what must outlast the change. `sources` is left alone, since the physical state
    // does not depend on bindings.
    void Rebind(InputBindings next) {
        bindings = std::move(next);
        buttonsOf.clear();
        edges = true;
        std::map<std::string, ButtonState, std::less<>> rebuilt;
        for (const auto& [name, list] : bindings.buttons) {
            ButtonState& state = rebuilt[name];
            for (const InputSource& s : list) {
                auto& names = buttonsOf[s.Id()];
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
                // Inserted directly and not through `Set`: a key already down keeps the button
                // held under the new bindings without counting as a fresh press.
                if (const SourceState* st = Source(s.Id()); st && st->held) state.holders.insert(s.Id());
            }
        }
        // On-screen and script holds outlive a change of bindings; so do buttons that only they press.
        for (auto& [name, old] : buttons) {
            const bool heldByHolder = old.holders.count(HolderId(Holder::OnScreen)) || old.holders.count(HolderId(Holder::Script));
            if (!heldByHolder && !rebuilt.count(name)) continue;
            ButtonState& state = rebuilt[name];
            for (Holder h : {Holder::OnScreen, Holder::Script})
                if (old.holders.count(HolderId(h))) state.holders.insert(HolderId(h));
            // Edges are copied so that a press from earlier in this frame is still seen by code
            // that reads after the change.
            state.down = old.down;
            state.up = old.up;
        }
        buttons = std::move(rebuilt);
        // The old button nodes are gone by now and the axis table was replaced too; the new number
        // makes `Find` drop cached pointers before they are used.
        namesGeneration = NextNamesGeneration();
    }

    // The one way for a physical source to change. It records the edge, counts presses and passes
    // the change on to the buttons bound to the source.
    void SourceChanged(std::int64_t id, bool held) {
        SourceState& st = sources[id];
        // A repeated report changes nothing, so it can neither raise a second edge nor be counted
        // twice.
        if (st.held == held) return;
        st.held = held;
        (held ? st.down : st.up) = true;
        edges = true;
        if (held) ++sourcesDown;
        if (auto it = buttonsOf.find(id); it != buttonsOf.end())
            for (const std::string& name : it->second) buttons[name].Set(id, held);
    }

    // Makes last frame's state the starting point of a new one: edges go, finished touches leave,
    // the others become stationary. It must run before the queue is applied, or the new frame's
    // edges would be wiped with the old ones.
    void StartFrame() {
        if (edges) {
            for (auto& [id, st] : sources) st.down = st.up = false;
            for (auto& [name, b] : buttons) b.down = b.up = false;
            edges = false;
        }
        sourcesDown = 0;
        // Finished touches leave before deferred ends are promoted below; the other way round, a
        // tap's end would be removed before a frame had shown it.
        std::erase_if(contacts, [](const Contact& c) {
            return c.phase == TouchPhase::Ended || c.phase == TouchPhase::Cancelled;
        });
        for (Contact& c : contacts) {
            // A quick tap was Began in the last frame; here its deferred end becomes the phase,
            // and the next `StartFrame` removes it.
            c.phase = c.deferredEnd.value_or(TouchPhase::Stationary);
            c.deferredEnd.reset();
        }
    }

    Contact* FindLive(const ContactKey& key) {
        for (Contact& c : contacts)
            if (c.key == key && c.Live()) return &c;
        return nullptr;
    }
    // Touches that have ended but are still listed count as well, so two entries visible in one
    // frame do not share a number. With 0 and 2 taken it returns 1.
    int FreeFingerId() const {
        for (int id = 0;; ++id)
            if (std::none_of(contacts.begin(), contacts.end(), [id](const Contact& c) { return c.fingerId == id; }))
                return id;
    }

    // ---- Platform events, turned into queued actions as they arrive ----

    Vector2 MousePixels(Uint32 windowId, int x, int y) const {
        // Mouse positions come in window points; on a high-density screen the drawing area has more pixels.
        float sx = 1, sy = 1;
        // With a window 640 points wide and a drawing area of 1280 pixels, x = 100 becomes 200. An
        // unknown window or an empty size leaves the scale at 1.
        if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            if (w > 0 && h > 0) {
                sx = screen.x / static_cast<float>(w);
                sy = screen.y / static_cast<float>(h);
            }
        }
        return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
    }

    // Only queues; what game code can read stays the same until `ApplyQueue`. Positions are
    // converted here, with the screen size in force when the event arrives.
    void OnEvent(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat sends more key-down events for a key that is already held; they
                // carry no change.
                if (e.key.repeat == 0) queue.emplace_back(KeyEdge{e.key.keysym.sym, e.type == SDL_KEYDOWN});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches already arrive as touches; SDL's copy of them as mouse clicks would count twice.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                queue.emplace_back(MouseButtonEdge{e.button.button, e.type == SDL_MOUSEBUTTONDOWN,
                                                   MousePixels(e.button.windowID, e.button.x, e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                queue.emplace_back(MouseMove{MousePixels(e.motion.windowID, e.motion.x, e.motion.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The mouse is a touch of its own already; touches SDL makes up from it would count twice.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                // SDL gives finger positions as fractions of the window, so 0.5 across a
                // 1280-pixel screen is 640.
                queue.emplace_back(FingerAction{{Origin::Finger, e.tfinger.touchId, e.tfinger.fingerId}, phase,
                                                {e.tfinger.x * screen.x, e.tfinger.y * screen.y}, true});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED: queue.emplace_back(PadAdded{e.cdevice.which}); break;
            case SDL_CONTROLLERDEVICEREMOVED: queue.emplace_back(PadRemoved{e.cdevice.which}); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
                    queue.emplace_back(PadButtonEdge{e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN});
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                    queue.emplace_back(PadAxisMove{e.caxis.which, e.caxis.axis, StickValue(e.caxis.value, e.caxis.axis)});
                break;
            case SDL_WINDOWEVENT:
                // Keys released while another window has the focus never come back up.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    queue.emplace_back(FocusLost{});
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) queue.emplace_back(FocusGained{});
                break;
            case SDL_APP_WILLENTERBACKGROUND: queue.emplace_back(FocusLost{}); break;
            case SDL_APP_DIDENTERFOREGROUND: queue.emplace_back(FocusGained{}); break;
            default: break;
        }
    }

    // ---- Applying the queue, at the start of a frame ----

    void Apply(const KeyEdge& a) { SourceChanged(KeyId(a.code), a.down); }
    void Apply(const KeyTap& a) {
        SourceChanged(KeyId(a.code), true);
        SourceChanged(KeyId(a.code), false);
    }
    // `mouse` follows clicks as well as moves, so a click without a motion event before it still
    // lands in the right place. The left button also drives a touch under one fixed key.
    void Apply(const MouseButtonEdge& a) {
        mouse = a.position;
        SourceChanged(MouseId(a.button), a.down);
        if (a.button == SDL_BUTTON_LEFT)
            Apply(FingerAction{{Origin::Mouse, 0, 0}, a.down ? TouchPhase::Began : TouchPhase::Ended, a.position, true});
    }
    void Apply(const MouseMove& a) {
        mouse = a.position;
        if (const SourceState* left = Source(MouseId(SDL_BUTTON_LEFT)); left && left->held)
            Apply(FingerAction{{Origin::Mouse, 0, 0}, TouchPhase::Moved, a.position, true});
    }
    // Carries a touch through its phases. A landing opens a contact unless that finger is already
    // down. Other phases need a live contact: without one a script gets a log line, while device
    // events are dropped quietly, as happens when a finger lifts after a focus loss has cancelled
    // its touch.
    void Apply(const FingerAction& a) {
        Contact* c = FindLive(a.key);
        if (a.phase == TouchPhase::Began) {
            if (!c) {
                contacts.push_back({a.key, FreeFingerId(), TouchPhase::Began, a.position, std::nullopt});
                return;
            }
            // A second down for a finger already down is a move.
        } else if (!c) {
            if (a.key.origin == Origin::Script)
                Log("Script: touch " + std::to_string(a.key.finger) + " " + PhaseName(a.phase) + " but it is not down");
            return;
        }
        switch (a.phase) {
            case TouchPhase::Began:
            case TouchPhase::Moved:
                // A touch that began in this frame stays Began however far it moves, so its
                // landing is not hidden; a move to the same position leaves it stationary.
                if (!(c->position == a.position) && c->phase == TouchPhase::Stationary) c->phase = TouchPhase::Moved;
                c->position = a.position;
                break;
            case TouchPhase::Stationary:
                if (a.hasPosition) c->position = a.position;
                break;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:
                if (a.hasPosition) c->position = a.position;
                if (c->phase == TouchPhase::Began) c->deferredEnd = a.phase;
                else c->phase = a.phase;
                break;
        }
    }
    // A controller source stands for that button on any controller: with `a` held on two of them,
    // letting go on one leaves `any` true, and the source stays held until the second is released.
    void SetPadButton(int instance, int button, bool down) {
        pads[instance].buttons[static_cast<std::size_t>(button)] = down;
        const bool any = std::any_of(pads.begin(), pads.end(),
                                     [button](const auto& p) { return p.second.buttons[static_cast<std::size_t>(button)]; });
        SourceChanged(PadId(button), any);
    }
    void Apply(const PadButtonEdge& a) { SetPadButton(a.instance, a.button, a.down); }
    void Apply(const PadAxisMove& a) { pads[a.instance].axes[static_cast<std::size_t>(a.axis)] = a.value; }
    void Apply(const PadAdded& a) {
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
            WarnOnce("Input: a controller was plugged in, but controller support is off");
            return;
        }
        ControllerHandle pad(SDL_GameControllerOpen(a.deviceIndex));
        if (!pad) {
            Log("Input: controller " + std::to_string(a.deviceIndex) + " cannot be opened: " + SDL_GetError());
            return;
        }
        const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.get()));
        if (controllers.count(instance)) return;  // reported twice; the second handle closes here
        const char* name = SDL_GameControllerName(pad.get());
        Log(std::string("Input: controller connected: ") + (name ? name : "unnamed"));
        controllers.emplace(instance, std::move(pad));
    }
    void Apply(const PadRemoved& a) {
        // Buttons still held on the unplugged controller are let go before its entry is erased.
        // `SetPadButton` reaches the entry through `operator[]`, so calling it after the erase
        // would create the entry again.
        if (auto it = pads.find(a.instance); it != pads.end()) {
            for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
                if (it->second.buttons[static_cast<std::size_t>(b)]) SetPadButton(a.instance, b, false);
            pads.erase(a.instance);
        }
        if (controllers.erase(a.instance)) Log("Input: controller disconnected");
    }
    // A name without a binding gets its button at the first hold. The new names generation lets an
    // `InputName` that found nothing before find it now.
    void Apply(const ButtonHold& a) {
        auto it = buttons.find(a.button);
        if (it == buttons.end()) {
            it = buttons.emplace(a.button, ButtonState{}).first;
            namesGeneration = NextNamesGeneration();
        }
        it->second.Set(HolderId(a.holder), a.held);
        edges = true;
    }
    void Apply(const AxisOverride& a) {
        // A first override needs a new generation because cached names hold no pointer to it; a
        // changed value is seen through the pointer they already have.
        const auto [it, added] = axisOverrides.insert_or_assign(a.axis, a.value);
        if (added) namesGeneration = NextNamesGeneration();
    }
    // Brings back nothing that a loss released. A loss and a gain in one queue leave the scene
    // untold, though held keys were still let go.
    void Apply(const FocusGained&) { focused = true; }
    // Ends physical presses and live touches. On-screen and script holds are not in `sources`, so
    // they stay as they are.
    void Apply(const FocusLost&) {
        focused = false;
        std::vector<std::int64_t> held;
        for (const auto& [id, st] : sources)
            if (st.held) held.push_back(id);
        // Cleared as well as the sources: a flag left true here would make `SetPadButton` count
        // the button as held at its next event on another controller.
        for (auto& [instance, pad] : pads) pad.buttons.fill(false);
        for (std::int64_t id : held) SourceChanged(id, false);
        for (Contact& c : contacts) {
            if (!c.Live()) continue;
            if (c.phase == TouchPhase::Began) c.deferredEnd = TouchPhase::Cancelled;
            else c.phase = TouchPhase::Cancelled;
        }
    }

    // The two lists trade places and both keep their room, so a frame's few presses allocate nothing;
    // whatever applying queues lands in the other list, for the next frame.
    void ApplyQueue() {
        applying.swap(queue);
        for (const Action& a : applying) std::visit([this](const auto& action) { Apply(action); }, a);
        applying.clear();
    }
};

InputService::InputService() : InputService(Settings{}) {}

InputService::InputService(Settings settings) : m_state(std::make_unique<State>()) {
    m_state->settings = settings;
    m_state->Rebind(InputBindings::Defaults());
    if (settings.openControllers) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) m_state->controllersStarted = true;
        else Log(std::string("Input: no controller support: ") + SDL_GetError());
    }
    State* state = m_state.get();
    m_state->listenerId = EventPump::AddListener([state](const SDL_Event& e) { state->OnEvent(e); });
    LiveServices().push_back(this);
}

// Order matters: the listener goes before the state it points to is freed, and the controllers are
// closed while SDL's controller subsystem is still running.
InputService::~InputService() {
    std::erase(LiveServices(), this);
    EventPump::RemoveListener(m_state->listenerId);
    m_state->controllers.clear();
    if (m_state->controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

InputService* InputService::Current() { return LiveServices().empty() ? nullptr : LiveServices().back(); }

// Belongs at the start of a frame, before game code reads input. Events polled here count in this
// frame; anything queued afterwards waits for the next call, which keeps readings steady within a
// frame.
void InputService::BeginFrame() {
    m_state->StartFrame();
    EventPump::Poll();
    m_state->ApplyQueue();
    // The scene hears of the application going to the background, or coming back, once per change.
    if (m_state->focused != m_state->sceneFocused) {
        m_state->sceneFocused = m_state->focused;
        if (Scene* scene = Scene::Active()) scene->ApplicationPause(!m_state->focused);
    }
}

void InputService::SetFocused(bool focused) {
    if (focused) m_state->queue.emplace_back(FocusGained{});
    else m_state->queue.emplace_back(FocusLost{});
}

void InputService::Shutdown() { m_state->controllers.clear(); }

void InputService::SetScreenSize(int width, int height) {
    // An empty size is ignored: the last good one stays in use for scaling mouse and finger
    // positions.
    if (width <= 0 || height <= 0) return;
    m_state->screen = {static_cast<float>(width), static_cast<float>(height)};
}
Vector2 InputService::ScreenSize() const { return m_state->screen; }

// Takes effect at once and not through the queue, so buttons can change meaning in the middle of a
// frame.
void InputService::SetBindings(InputBindings bindings) { m_state->Rebind(std::move(bindings)); }
const InputBindings& InputService::Bindings() const { return m_state->bindings; }
// Asks the bindings, so a button that exists just because something held it gives false.
bool InputService::HasButton(std::string_view button) const { return m_state->bindings.buttons.count(button) > 0; }
bool InputService::HasAxis(std::string_view axis) const { return m_state->bindings.axes.count(axis) > 0; }

void InputService::HoldButton(std::string_view button, Holder holder, bool held) {
    m_state->queue.emplace_back(ButtonHold{std::string(button), holder, held});
}
void InputService::OverrideAxis(std::string_view axis, float value) {
    m_state->queue.emplace_back(AxisOverride{std::string(axis), std::clamp(value, -1.0f, 1.0f)});
}
void InputService::TapKey(std::int32_t keyCode) { m_state->queue.emplace_back(KeyTap{keyCode}); }
void InputService::ScriptTouch(int id, TouchPhase phase, Vector2 position, bool hasPosition) {
    m_state->queue.emplace_back(FingerAction{{Origin::Script, 0, id}, phase, position, hasPosition});
}

// An override is asked first, so it also works for an axis that has no binding.
float InputService::Axis(std::string_view axis) const {
    const State& s = *m_state;
    if (auto it = s.axisOverrides.find(axis); it != s.axisOverrides.end()) return it->second;
    auto it = s.bindings.axes.find(axis);
    if (it == s.bindings.axes.end()) {
        s.WarnOnce("Input: there is no axis '" + std::string(axis) + "'");
        return 0;
    }
    return m_state->AxisValue(it->second);
}

// Fills the name's cached pointers once per names generation, even when nothing is found. Both
// uses share that one number, so an `InputName` should serve either as a button or as an axis, not
// as both.
void InputService::Find(const InputName& name, bool axis) const {
    const State& s = *m_state;
    if (name.m_generation == s.namesGeneration) return;
    name.m_generation = s.namesGeneration;
    name.m_button = nullptr;
    name.m_axis = nullptr;
    name.m_override = nullptr;
    if (!axis) {
        name.m_button = s.FindButton(name.m_name);
        return;
    }
    // The pointer leads to the stored number itself. Nodes of a `std::map` stay put when others
    // are added, so it holds until the next generation.
    if (auto it = s.axisOverrides.find(name.m_name); it != s.axisOverrides.end()) name.m_override = &it->second;
    if (auto it = s.bindings.axes.find(name.m_name); it != s.bindings.axes.end()) name.m_axis = &it->second;
    if (!name.m_override && !name.m_axis) s.WarnOnce("Input: there is no axis '" + name.m_name + "'");
}

float InputService::Axis(const InputName& axis) const {
    Find(axis, true);
    if (axis.m_override) return *axis.m_override;
    return axis.m_axis ? m_state->AxisValue(*axis.m_axis) : 0.0f;
}

// Held means at least one holder; after a tap within one frame this is already false while
// `ButtonDown` is true.
bool InputService::Button(const InputName& button) const {
    Find(button, false);
    return button.m_button && !button.m_button->holders.empty();
}
bool InputService::ButtonDown(const InputName& button) const {
    Find(button, false);
    return button.m_button && button.m_button->down;
}
bool InputService::ButtonUp(const InputName& button) const {
    Find(button, false);
    return button.m_button && button.m_button->up;
}

float InputService::State::AxisValue(const AxisBinding& b) const {
    const State& s = *this;
    if (b.constant) return *b.constant;
    const float keys = (s.Held(b.positive) ? 1.0f : 0.0f) - (s.Held(b.negative) ? 1.0f : 0.0f);
    float stick = 0;
    if (b.stick >= 0) {
        for (const auto& [instance, pad] : s.pads) {
            const float v = pad.axes[static_cast<std::size_t>(b.stick)];
            // Among several controllers the stick pushed furthest counts, whatever its direction;
            // at equal push the first one wins.
            if (std::abs(v) > std::abs(stick)) stick = v;
        }
        // Rescaled past the dead zone, so that the value still runs smoothly from 0.
        const float magnitude = std::abs(stick);
        // With a dead zone of 0.2, a push of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, -0.6 gives -0.5,
        // and 1 still gives 1.
        stick = magnitude <= b.deadZone ? 0.0f : std::copysign((magnitude - b.deadZone) / (1.0f - b.deadZone), stick);
    }
    // At equal strength the keys win: a full stick at 1 against a held negative key gives -1.
    return std::abs(stick) > std::abs(keys) ? stick : keys;
}

bool InputService::Button(std::string_view button) const {
    const ButtonState* b = m_state->FindButton(button);
    return b && !b->holders.empty();
}
bool InputService::ButtonDown(std::string_view button) const {
    const ButtonState* b = m_state->FindButton(button);
    return b && b->down;
}
bool InputService::ButtonUp(std::string_view button) const {
    const ButtonState* b = m_state->FindButton(button);
    return b && b->up;
}

bool InputService::Key(std::string_view key) const {
    const SourceState* s = m_state->KeySource(key);
    return s && s->held;
}
bool InputService::KeyDown(std::string_view key) const {
    const SourceState* s = m_state->KeySource(key);
    return s && s->down;
}
bool InputService::KeyUp(std::string_view key) const {
    const SourceState* s = m_state->KeySource(key);
    return s && s->up;
}

bool InputService::ControllerButton(std::string_view button) const {
    const SourceState* s = m_state->PadSource(button);
    return s && s->held;
}
bool InputService::ControllerButtonDown(std::string_view button) const {
    const SourceState* s = m_state->PadSource(button);
    return s && s->down;
}
bool InputService::ControllerButtonUp(std::string_view button) const {
    const SourceState* s = m_state->PadSource(button);
    return s && s->up;
}

// Counts physical presses and keys tapped through `TapKey`; on-screen and script button holds do
// not raise it.
bool InputService::AnySourceDown() const { return m_state->sourcesDown > 0; }

bool InputService::SourceDown(const InputSource& source) const {
    const SourceState* s = m_state->Source(source.Id());
    return s && s->down;
}

bool InputService::MouseButton(int button) const {
    const SourceState* s = m_state->MouseSource(button);
    return s && s->held;
}
bool InputService::MouseButtonDown(int button) const {
    const SourceState* s = m_state->MouseSource(button);
    return s && s->down;
}
bool InputService::MouseButtonUp(int button) const {
    const SourceState* s = m_state->MouseSource(button);
    return s && s->up;
}
Vector2 InputService::MousePosition() const { return m_state->mouse; }

int InputService::TouchCount() const { return static_cast<int>(m_state->contacts.size()); }

// Contacts are appended as they land and removal keeps their order, so an index may shift between
// frames; `fingerId` is what stays with a touch.
Touch InputService::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount()) return {};
    const Contact& c = m_state->contacts[static_cast<std::size_t>(index)];
    return {c.fingerId, c.phase, c.position};
}

int InputService::ControllerCount() const { return static_cast<int>(m_state->controllers.size()); }

}  // namespace platform
