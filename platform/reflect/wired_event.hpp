// Scene-wired events: listeners chosen in scene data (a target and an operation name), called by name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/reflect/fields.hpp"
#include "platform/reflect/variant.hpp"

namespace platform {

struct WiredListener {
    Ref<Object> target;
    std::string operation;
    std::optional<Variant> argument;  // a constant argument given in the data, in place of the event's
};

class WiredEventBase {
public:
    std::vector<WiredListener>& Listeners() { return m_listeners; }
    const std::vector<WiredListener>& Listeners() const { return m_listeners; }
    bool HasListeners() const { return !m_listeners.empty(); }
    /// Adds a listener in code (tests, tools); scene data is the usual way.
    void AddListener(Object& target, std::string operation, std::optional<Variant> argument = std::nullopt);

protected:
    void RaiseWith(std::span<const Variant> args);

private:
    std::vector<WiredListener> m_listeners;
};

/// Listeners run in their order in the data. A listener whose target is gone is skipped.
template <class... Args>
class WiredEvent : public WiredEventBase {
public:
    static constexpr int kArity = sizeof...(Args);
    void Raise(Args... args) {
        const Variant values[] = {ToVariant(args)..., Variant{}};
        RaiseWith(std::span<const Variant>(values, sizeof...(Args)));
    }
};

namespace detail {
void ReadWiredListeners(WiredEventBase& field, const Json& v, ReferenceResolver& r, int eventArity);
void CopyWiredListeners(WiredEventBase& d, const WiredEventBase& s, const CloneMap& m);
Json WriteWiredListeners(const WiredEventBase& f);
}  // namespace detail

template <class... Args>
struct FieldTraits<WiredEvent<Args...>> {
    static std::string Kind() { return "a list of listeners"; }
    static void Read(WiredEvent<Args...>& f, const Json& v, ReferenceResolver& r) {
        detail::ReadWiredListeners(f, v, r, sizeof...(Args));
    }
    static void Copy(WiredEvent<Args...>& d, const WiredEvent<Args...>& s, const CloneMap& m) {
        detail::CopyWiredListeners(d, s, m);
    }
    static Json Write(const WiredEvent<Args...>& f) { return detail::WriteWiredListeners(f); }
    static bool IsSet(const WiredEvent<Args...>&) { return true; }
};

}  // namespace platform
