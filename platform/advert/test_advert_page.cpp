#include "platform/advert/test_advert_page.hpp"

#include <cmath>

#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/input/key_shortcut.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_group.hpp"
#include "platform/ui/ui_text.hpp"

namespace platform {
namespace {

constexpr Color kBackdrop{0.09f, 0.11f, 0.17f, 1};
constexpr Color kAccent{0.98f, 0.76f, 0.22f, 1};
constexpr Color kButton{0.22f, 0.26f, 0.36f, 1};
constexpr Color kMuted{0.75f, 0.78f, 0.85f, 1};
// Width of the track and of the full progress bar, so the two must share it.
constexpr float kBarWidth = 640;

UiAnchoring Centred(Vector2 size, Vector2 offset) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, offset}; }

template <class T>
T* AddWidget(Transform& parent, const std::string& name, const UiAnchoring& anchoring) {
    GameObject* object = parent.gameObject().scene().CreateObject(name, &parent);
    T* widget = object->AddComponent<T>();
    widget->SetAnchoring(anchoring);
    return widget;
}

UiText* AddText(Transform& parent, const std::string& name, const std::string& text, float size,
                const UiAnchoring& anchoring, Color color = {1, 1, 1, 1}) {
    UiText* widget = AddWidget<UiText>(parent, name, anchoring);
    widget->SetText(text);
    widget->SetFontSize(size);
    widget->SetColor(color);
    return widget;
}

UiButton* AddButton(Transform& parent, const std::string& name, const std::string& label, const UiAnchoring& anchoring,
                    Color color, Color labelColor) {
    UiButton* button = AddWidget<UiButton>(parent, name, anchoring);
    button->SetColor(color);
    AddText(button->transform(), "Label", label, 30, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-16, -8}, {0, 0}}, labelColor);
    return button;
}

}  // namespace

// Returns null when no scene is active, which the caller has to check. Kind and length are set
// before Build because Build reads both.
TestAdvertPage* TestAdvertPage::Open(Kind kind, const std::string& adUnit, double length) {
    Scene* scene = Scene::Active();
    if (!scene) return nullptr;
    GameObject* root = scene->CreateObject("TestAdvert");
    auto* page = root->AddComponent<TestAdvertPage>();
    page->m_kind = kind;
    // A negative length or NaN becomes 0, which makes the page closable at once.
    page->m_length = length > 0 ? length : 0;
    page->Build(adUnit);
    return page;
}

void TestAdvertPage::Build(const std::string& adUnit) {
    // Covering the game's own interface keeps its keys and presses from reaching the pages and the
    // shortcuts under the advert, as a real full-screen advert in front of the game would.
    for (GameObject* object : scene().AllObjects()) {
        for (Component* other : {static_cast<Component*>(object->GetComponent<Canvas>()),
                                 static_cast<Component*>(object->GetComponent<KeyShortcut>())}) {
            // Only components that were on are remembered, so what the game had already switched
            // off stays off when the page goes.
            if (other && other->Enabled()) {
                other->SetEnabled(false);
                m_covered.emplace_back(other);
            }
        }
    }
    // Added after the loop above, which would otherwise switch off the page's own canvas.
    m_canvas = gameObject().AddComponent<Canvas>();

    GameObject* pageObject = scene().CreateObject("Page", &transform());
    UiGroup* group = pageObject->AddComponent<UiGroup>();
    group->OnBack += Handler<>(this, &TestAdvertPage::Close);
    auto* backdrop = pageObject->AddComponent<UiImage>();
    backdrop->SetAnchoring({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    backdrop->SetColor(kBackdrop);
    Transform& page = pageObject->transform();

    const bool rewarded = m_kind == Kind::RewardedVideo;
    AddText(page, "Badge", "TEST", 40, Centred({200, 60}, {0, 210}), kAccent);
    AddText(page, "Title", rewarded ? "Test rewarded video" : "Test advert", 76, Centred({1100, 110}, {0, 120}));
    AddText(page, "Note",
            rewarded ? "Watch it to the end for the reward. No real advert is shown."
                     : "This is where an advert would be. No real advert is shown.",
            32, Centred({1100, 50}, {0, 30}), kMuted);
    AddText(page, "Unit", "Ad unit: " + adUnit, 24, Centred({1100, 40}, {0, -20}), kMuted);
    if (rewarded) {
        auto* track = AddWidget<UiImage>(page, "Track", Centred({kBarWidth, 18}, {0, -80}));
        track->SetColor(kButton);
        m_progress = AddWidget<UiImage>(track->transform(), "Progress",
                                        {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}});
        m_progress->SetColor(kAccent);
    }
    AddButton(page, "LearnMore", "Learn more", Centred({300, 80}, {0, -190}), kButton, {1, 1, 1, 1})
        ->OnClicked += Handler<>([this] {
        // Looked up at the press, not here, since the caller of Open can set onClick only after
        // Build has finished.
        if (onClick) onClick();
    });
    m_countdown = AddText(page, "Countdown", "", 30, {{1, 1}, {1, 1}, {1, 1}, {320, 60}, {-40, -36}}, kMuted);
    m_close = AddButton(page, "Close", "Close", {{1, 1}, {1, 1}, {1, 1}, {180, 70}, {-40, -30}}, kAccent, kBackdrop);
    m_close->OnClicked += Handler<>(this, &TestAdvertPage::Close);
    m_close->gameObject().SetActive(false);
    // Fills in the text before the first Update, or shows the close button straight away for a
    // length of 0.
    ShowCountdown();
}

void TestAdvertPage::ShowCountdown() {
    if (m_progress) {
        // A zero length counts as done, avoiding 0 / 0. At 2.5 s of 10 s, done is 0.25 and the bar
        // is 160 wide; the cap stops a late frame from overshooting the track.
        const double done = m_length > 0 ? std::min(1.0, m_elapsed / m_length) : 1.0;
        m_progress->SetSize({static_cast<float>(kBarWidth * done), 0});
    }
    if (Closable()) {
        if (m_countdown) m_countdown->gameObject().SetActive(false);
        // True only the first time the page is closable, so focus is moved to the button once, not
        // on every frame.
        if (m_close && !m_close->gameObject().ActiveSelf()) {
            m_close->gameObject().SetActive(true);
            if (m_canvas) m_canvas->SetFocus(m_close.Get());
        }
        return;
    }
    // The text changes once a second, so it is rendered once a second, not every frame.
    const int seconds = static_cast<int>(std::ceil(m_length - m_elapsed));
    // Rounded up, 4.7 s left reads 5 and 0.2 s reads 1; 0 is never shown because Closable has
    // returned by then. The starting value of -1 matches no count, so the first text is always
    // written.
    if (seconds == m_shownSeconds || !m_countdown) return;
    m_shownSeconds = seconds;
    m_countdown->SetText((m_kind == Kind::RewardedVideo ? "Reward in " : "Close in ") + std::to_string(seconds));
}

void TestAdvertPage::Update() {
    if (m_ended) return;
    // Real time: the world may be frozen behind the advert.
    m_elapsed += Time::UnscaledDeltaTime();
    ShowCountdown();
}

// Before its time is up an interstitial ignores this, while a rewarded video ends as Skipped: at 4
// s of 10 s the viewer leaves without completing it.
void TestAdvertPage::Close() {
    if (m_ended) return;
    if (Closable()) End(AdsShowCompletionState::Completed);
    else if (m_kind == Kind::RewardedVideo) End(AdsShowCompletionState::Skipped);
}

void TestAdvertPage::End(AdsShowCompletionState state) {
    // Set before onEnd, so that a Close made from the callback, or the later OnDestroy, does not
    // report again.
    m_ended = true;
    if (onEnd) onEnd(state);
    Destroy(&gameObject());
}

void TestAdvertPage::OnDestroy() {
    // Runs however the page goes, so the game gets its input back; components destroyed meanwhile
    // are passed over.
    for (const Ref<Component>& covered : m_covered)
        if (Component* c = covered.Get()) c->SetEnabled(true);
    m_covered.clear();
    // Reached when the object was destroyed without End, so how the advert ended is not known.
    if (!m_ended) {
        m_ended = true;
        if (onEnd) onEnd(AdsShowCompletionState::Unknown);
    }
}

}  // namespace platform
