// A scene-wiring helper that answers each call alternately with one event and then the other, so that
// one key can pause and resume.
#pragma once

#include "platform/core/component.hpp"
#include "platform/reflect/wired_event.hpp"

namespace platform {

class WiredToggle final : public Component {
public:
    /// Raises m_OnFirst, then m_OnSecond at the next call, and so on.
    void Fire();
    bool IsSecond() const { return m_Second; }

    void Describe(Fields& fields) override;

private:
    WiredEvent<> m_OnFirst;
    WiredEvent<> m_OnSecond;
    bool m_Second = false;  // the next call raises m_OnSecond
};

}  // namespace platform
