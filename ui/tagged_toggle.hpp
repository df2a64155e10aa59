// What the end screen's second-chance controls share: one tagged object they show and hide, with
// `show` and `hide` offered to the pages' wiring.
#pragma once

#include "platform/reflect/fields.hpp"
#include "ui/tagged_target.hpp"

namespace Tolvane::UI {

template <class Base>
class TaggedToggle : public Base {
public:
    /// The kept object, or none.
    platform::GameObject* Target() const { return m_target.Get(); }
    void show() { setEnable(true); }
    void hide() { setEnable(false); }

    void Describe(platform::Fields& fields) override {
        Base::Describe(fields);
        fields.Operation("show", &TaggedToggle::show);
        fields.Operation("hide", &TaggedToggle::hide);
    }

protected:
    explicit TaggedToggle(const char* tag) : m_target(tag) {}
    /// Looks the target up now, so that it is kept while it is still active.
    void FindTarget() { m_target.Find(this->scene()); }
    void setEnable(bool enable) { m_target.SetEnable(this->scene(), enable); }

private:
    TaggedTarget m_target;
};

}  // namespace Tolvane::UI
