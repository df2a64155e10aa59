// The full-screen page the local test service shows for an advert: it says it is a test, counts down
// and then offers a close button. While it is up it is the only interface that takes input: the
// game's canvases and key shortcuts are switched off until it goes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/advert/advertising_service.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_text.hpp"

namespace platform {

class TestAdvertPage : public Component {
public:
    enum class Kind { Interstitial, RewardedVideo };

    /// Builds the page on a new top-level object of the active scene; `length` is the real time in
    /// seconds before it can be closed.
    static TestAdvertPage* Open(Kind kind, const std::string& adUnit, double length);

    /// Called once when the page ends, before its object goes; and on every press of "Learn more".
    std::function<void(AdsShowCompletionState)> onEnd;
    std::function<void()> onClick;

    Kind GetKind() const { return m_kind; }
    bool Closable() const { return m_elapsed >= m_length; }
    /// The close button (when closable) or Escape; a rewarded video closed early is skipped.
    void Close();

    void Update() override;
    void OnDestroy() override;

private:
    void Build(const std::string& adUnit);
    void ShowCountdown();
    void End(AdsShowCompletionState state);

    Kind m_kind = Kind::Interstitial;
    double m_length = 5;
    double m_elapsed = 0;
    int m_shownSeconds = -1;
    bool m_ended = false;
    Ref<Canvas> m_canvas;
    Ref<UiText> m_countdown;
    Ref<UiButton> m_close;
    Ref<UiImage> m_progress;
    std::vector<Ref<Component>> m_covered;  // the game's canvases and shortcuts, off while the page is up
};

}  // namespace platform
