/*
 * Resolves the key and controller button names into input sources ahead of time, then asks the
 * input service about those sources in Update and raises the event on a press. Check does the
 * resolving; both setters and Awake call it, so names filled in through Describe are resolved on
 * waking.
 */
#include "platform/input/key_shortcut.hpp"

#include "platform/core/log.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input_service.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {

void KeyShortcut::SetKey(std::string key) {
    m_Key = std::move(key);
    Check();
}

void KeyShortcut::SetControllerButton(std::string button) {
    m_ControllerButton = std::move(button);
    Check();
}

void KeyShortcut::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_Key", m_Key);
    f.Field("m_ControllerButton", m_ControllerButton);
    f.Field("m_OnPressed", m_OnPressed);
}

void KeyShortcut::Awake() { Check(); }

void KeyShortcut::Start() {
    // Not on Awake: one made in code wakes before its key is set.
    if (m_Key.empty() && m_ControllerButton.empty())
        Log("KeyShortcut on " + gameObject().Name() + ": it has neither a key nor a controller button");
}

void KeyShortcut::Check() {
    // Cleared first, so that an empty or unknown name leaves no source from the name before it.
    m_keySource.reset();
    m_buttonSource.reset();
    if (const auto code = KeyCodeFromName(m_Key)) m_keySource = InputSource{InputSource::Kind::Key, *code};
    if (const auto button = ControllerButtonFromName(m_ControllerButton))
        m_buttonSource = InputSource{InputSource::Kind::Pad, *button};
    const std::string where = "KeyShortcut on " + gameObject().Name() + ": ";
    if (!m_Key.empty() && !m_keySource) Log(where + "there is no key '" + m_Key + "'");
    if (!m_ControllerButton.empty() && !m_buttonSource)
        Log(where + "there is no controller button '" + m_ControllerButton + "'");
}

void KeyShortcut::Update() {
    const InputService* input = InputService::Current();
    if (!input || !input->AnySourceDown()) return;
    // Either source is enough, and if both go down in the same frame the event is still raised
    // once. An unset source counts as not pressed.
    const bool pressed =
        (m_keySource && input->SourceDown(*m_keySource)) || (m_buttonSource && input->SourceDown(*m_buttonSource));
    if (pressed) m_OnPressed.Raise();
}

}  // namespace platform
