// Multicast events: handlers called in subscription order, lists replaced whole on every change.
#pragma once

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

/// A multicast event. An event without subscribers is not raised. Subscribing and unsubscribing
/// replace the list as a whole (an atomic swap), so a list being raised is never seen half-changed.
/// A handler whose bound object has been destroyed is skipped and dropped.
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

    void Subscribe(HandlerType handler) {
        Change([&](List& list) { list.push_back(std::move(handler)); });
    }
    void Unsubscribe(const HandlerType& handler) {
        Change([&](List& list) {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (*it == handler) {
                    list.erase(it);
                    return;
                }
            }
        });
    }
    Event& operator+=(HandlerType handler) {
        Subscribe(std::move(handler));
        return *this;
    }
    Event& operator-=(const HandlerType& handler) {
        Unsubscribe(handler);
        return *this;
    }
    void Clear() { m_list.store(nullptr); }

    bool HasSubscribers() const {
        auto list = m_list.load();
        if (!list) return false;
        for (const auto& h : *list)
            if (!h.Expired()) return true;
        return false;
    }
    std::size_t SubscriberCount() const {
        auto list = m_list.load();
        return list ? list->size() : 0;
    }

    /// Calls every live subscriber, in subscription order, with the list as it was when the raise began.
    void Raise(Args... args) {
        if (m_traceName) {
            if (EventTap tap = CurrentEventTap()) {
                const TraceArg traced[] = {detail::ToTraceArg(args)..., TraceArg(false)};
                tap(m_traceName, m_owner, std::span<const TraceArg>(traced, sizeof...(Args)));
            }
        }
        const auto list = m_list.load();
        if (!list) return;
        bool expired = false;
        for (const auto& h : *list) {
            if (h.Expired()) {
                expired = true;
                continue;
            }
            h(args...);
        }
        if (expired) Change([](List& l) { std::erase_if(l, [](const HandlerType& h) { return h.Expired(); }); });
    }
    void operator()(Args... args) { Raise(args...); }

private:
    using List = std::vector<HandlerType>;

    template <class F>
    void Change(F&& change) {
        auto current = m_list.load();
        for (;;) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            change(*next);
            std::shared_ptr<const List> replacement = next->empty() ? nullptr : std::move(next);
            if (m_list.compare_exchange_weak(current, replacement)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> m_list;
    const char* m_traceName;
    const Object* m_owner;
};

}  // namespace platform
