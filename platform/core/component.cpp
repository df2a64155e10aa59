/*
 * Passes a component's requests on to its object and scene. The enabled and updating flags are
 * recorded first, and the scene is told only when the component's state lets the change take
 * effect, so a repeated setting does nothing.
 */
#include "platform/core/component.hpp"

#include "platform/core/scene.hpp"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const { return m_gameObject->transform(); }
Scene& Component::scene() const { return m_gameObject->scene(); }
const std::string& Component::DisplayName() const { return m_gameObject->Name(); }

void Component::Describe(Fields& /*fields*/) {}

void Component::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Before Awake or on an inactive object only the flag changes; no OnEnable or OnDisable is
    // asked of the scene here.
    if (!m_awake || m_destroyed || m_gameObject->IsTemplate() || !m_gameObject->ActiveInHierarchy()) return;
    if (enabled) scene().Enable(this);
    else scene().Disable(this);
}

void Component::SetUpdating(bool on) {
    if (on == m_updating) return;
    m_updating = on;
    if (!m_gameObject->IsTemplate() && !m_destroyed && (m_callbacks & kUpdate)) scene().SetUpdating(this, on);
}

RoutineId Component::StartRoutine(Routine routine) {
    // As with deactivation, an object out of play runs no routines.
    if (!m_gameObject->ActiveInHierarchy() || m_gameObject->IsTemplate() || m_destroyed) return {};
    // Set before the start, since the routine runs at once up to its first wait and may itself
    // call `StopAllRoutines`.
    m_hasRoutines = true;
    return scene().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { scene().Routines().Stop(id); }

void Component::StopAllRoutines() {
    if (m_hasRoutines) scene().Routines().StopAllOf(this);
}

}  // namespace platform
