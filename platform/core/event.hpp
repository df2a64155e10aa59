// Multicast events: handlers called in subscription order over the list as each raise found it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/object.hpp"

namespace platform {

/// One callback: a member function bound to an object, a free function, or a function object.
/// Two handlers are the same handler when they name the same function of the same target, so a
/// handler is unsubscribed by naming it again. A handler bound to an `Object` expires with it.
template <class... Args>
class Handler {
public:
    Handler() = default;

    template <class C, class M, class = std::enable_if_t<std::is_member_function_pointer_v<M>>>
    Handler(C* target, M method) : m_target(target), m_thunk(&MemberThunk<C, M>) {
        static_assert(sizeof(M) <= sizeof(m_method), "member function pointer too large");
        std::memcpy(m_method, &method, sizeof(M));
        if constexpr (std::is_base_of_v<Object, C>) {
            if (target) m_life = static_cast<const Object*>(target)->LifeToken();
        }
    }

    Handler(void (*function)(Args...)) : m_target(reinterpret_cast<void*>(function)), m_thunk(&FreeThunk) {}  // NOLINT

    /// A function object. Its identity is this handler value: keep it to unsubscribe.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                                !std::is_convertible_v<F, void (*)(Args...)> &&
                                                !std::is_same_v<std::decay_t<F>, Handler>>>
    Handler(F function)  // NOLINT
        : m_function(std::make_shared<std::function<void(Args...)>>(std::move(function))),
          m_thunk(&FunctionThunk) {
        m_target = m_function.get();
    }

    bool Expired() const { return m_life && !m_life->alive; }
    explicit operator bool() const { return m_thunk != nullptr; }
    void operator()(Args... args) const { m_thunk(*this, args...); }

    friend bool operator==(const Handler& a, const Handler& b) {
        return a.m_target == b.m_target && a.m_thunk == b.m_thunk &&
               std::memcmp(a.m_method, b.m_method, sizeof(a.m_method)) == 0;
    }

private:
    using Thunk = void (*)(const Handler&, Args...);

    template <class C, class M>
    static void MemberThunk(const Handler& h, Args... args) {
        M method;
        std::memcpy(&method, h.m_method, sizeof(M));
        (static_cast<C*>(h.m_target)->*method)(args...);
    }
    static void FreeThunk(const Handler& h, Args... args) {
        reinterpret_cast<void (*)(Args...)>(h.m_target)(args...);
    }
    static void FunctionThunk(const Handler& h, Args... args) { (*h.m_function)(args...); }

    void* m_target = nullptr;
    std::shared_ptr<Object::Life> m_life;
    std::shared_ptr<std::function<void(Args...)>> m_function;
    Thunk m_thunk = nullptr;
    alignas(void*) unsigned char m_method[2 * sizeof(void*)] = {};
};

/// What a trace sees of one raise: the event's name, its owner (if it belongs to one object) and
/// its arguments in a printable form.
using TraceArg = std::variant<bool, long long, float, double, std::string>;
using EventTap = void (*)(const char* name, const Object* owner, std::span<const TraceArg> args);

/// Installs the tap that sees every raise of a named event (the headless trace); none to remove it.
void SetEventTap(EventTap tap);
EventTap CurrentEventTap();

namespace detail {
template <class T>
TraceArg ToTraceArg(const T& value) {
    if constexpr (std::is_same_v<T, bool>) return value;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return static_cast<long long>(value);
    else if constexpr (std::is_same_v<T, float>) return value;
    else if constexpr (std::is_floating_point_v<T>) return static_cast<double>(value);
    else if constexpr (std::is_convertible_v<T, std::string>) return std::string(value);
    else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>)
        return value ? value->DisplayName() : std::string();
    else return std::string("?");
}
}  // namespace detail

/// A multicast event. An event without subscribers is not raised. A raise calls the list as it was
/// when the raise began: a handler added meanwhile waits for the next raise, and one removed meanwhile
/// is still called in this one, so no raise ever sees a list half-changed. A handler whose bound
/// object has been destroyed is skipped and dropped.
///
/// Subscribing and unsubscribing change the list in place, in memory it keeps, so a steady game that
/// opens and closes pages takes nothing from the heap. Only a change made while the list is being
/// raised moves the list elsewhere (into the spare one when there is one); the raise then goes on
/// over the old one, which becomes the spare once no raise holds it. Main thread only.
template <class... Args>
class Event {
public:
    using HandlerType = Handler<Args...>;

    /// `traceName` ("GameManager.OnReset") makes raises visible to the trace; `owner` marks an event
    /// of one object, whose name the trace adds.
    explicit Event(const char* traceName = nullptr, const Object* owner = nullptr)
        : m_traceName(traceName), m_owner(owner) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        // A raise under way (a handler destroyed the owner) finishes over its list, without this.
        if (m_list) m_list->orphaned = true;
    }

    void Subscribe(HandlerType handler) { Writable().handlers.push_back(std::move(handler)); }
    void Unsubscribe(const HandlerType& handler) {
        if (!m_list) return;
        const auto& current = m_list->handlers;
        const auto at = std::find(current.begin(), current.end(), handler);
        if (at == current.end()) return;
        const auto index = at - current.begin();
        auto& handlers = Writable().handlers;
        handlers.erase(handlers.begin() + index);
    }
    Event& operator+=(HandlerType handler) {
        Subscribe(std::move(handler));
        return *this;
    }
    Event& operator-=(const HandlerType& handler) {
        Unsubscribe(handler);
        return *this;
    }
    /// Room for `count` handlers ahead, for an event first subscribed in the middle of play.
    void Reserve(std::size_t count) { Writable().handlers.reserve(count); }
    void Clear() {
        if (m_list && !m_list->handlers.empty()) Writable().handlers.clear();
    }

    bool HasSubscribers() const {
        if (!m_list) return false;
        for (const auto& h : m_list->handlers)
            if (!h.Expired()) return true;
        return false;
    }
    std::size_t SubscriberCount() const { return m_list ? m_list->handlers.size() : 0; }

    /// Calls every live subscriber, in subscription order, with the list as it was when the raise began.
    void Raise(Args... args) {
        if (m_traceName) {
            if (EventTap tap = CurrentEventTap()) {
                const TraceArg traced[] = {detail::ToTraceArg(args)..., TraceArg(false)};
                tap(m_traceName, m_owner, std::span<const TraceArg>(traced, sizeof...(Args)));
            }
        }
        if (!m_list || m_list->handlers.empty()) return;
        // Held for the raise: a change meanwhile leaves it alone, and it outlives this event if need be.
        std::shared_ptr<List> list = m_list;
        bool expired = false;
        for (const auto& h : list->handlers) {
            if (h.Expired()) {
                expired = true;
                continue;
            }
            h(args...);
        }
        if (list->orphaned) return;
        if (list != m_list && list.use_count() == 1 && !m_spare) {
            list->handlers.clear();
            m_spare = std::move(list);
        }
        list.reset();  // let go first, so that dropping the expired changes the list in place
        if (expired) std::erase_if(Writable().handlers, [](const HandlerType& h) { return h.Expired(); });
    }
    void operator()(Args... args) { Raise(args...); }

private:
    struct List {
        std::vector<HandlerType> handlers;
        bool orphaned = false;  // its event is gone
    };

    /// The list, ready to change: in place unless a raise holds it, else a copy that replaces it.
    List& Writable() {
        if (!m_list) {
            m_list = std::make_shared<List>();
        } else if (m_list.use_count() > 1) {
            std::shared_ptr<List> next = m_spare ? std::move(m_spare) : std::make_shared<List>();
            next->handlers.assign(m_list->handlers.begin(), m_list->handlers.end());
            m_list = std::move(next);
        }
        return *m_list;
    }

    std::shared_ptr<List> m_list;
    std::shared_ptr<List> m_spare;  // an empty list with room, left by a raise that outlived its list
    const char* m_traceName;
    const Object* m_owner;
};

}  // namespace platform
