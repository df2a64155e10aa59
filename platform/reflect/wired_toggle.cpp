/*
 * Raises one of two wired events, switching to the other at every call.
 */
#include "platform/reflect/wired_toggle.hpp"

namespace platform {

void WiredToggle::Fire() {
    const bool second = m_Second;
    // Flipped before raising, so a listener calling Fire gets the other.
    m_Second = !m_Second;
    if (second) m_OnSecond.Raise();
    else m_OnFirst.Raise();
}

void WiredToggle::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_OnFirst", m_OnFirst);
    f.Field("m_OnSecond", m_OnSecond);
    f.Field("m_Second", m_Second);
    f.Operation("Fire", &WiredToggle::Fire);
}

}  // namespace platform
