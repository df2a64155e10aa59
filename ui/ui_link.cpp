/*
 * Passes the authored address to the platform's opener when the Open operation is called,
 * typically by a button.
 */
#include "ui/ui_link.hpp"

#include "platform/app/url_opener.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::UI {

void UILink::Open() { platform::UrlOpener::Open(m_Url); }

void UILink::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Url", m_Url);
    f.Operation("Open", &UILink::Open);
}

}  // namespace Tolvane::UI
