#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/ui/text_cache.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_focus.hpp"
#include "platform/ui/ui_group.hpp"

namespace platform {
namespace {

// The keys and controller buttons that move focus, press and go back, looked up by name once: a
// name lookup is a search through SDL's key names, and these are read every frame.
struct FocusKeys {
    struct Direction {
        InputSource key, pad;
        Vector2 vector;
    };
    Direction directions[4];
    InputSource confirm[3];
    InputSource back[2];
};

InputSource Named(std::string_view name) {
    // Every name here is SDL's; a source nobody holds stands in should one ever be missing.
    return ParseInputSource(name).value_or(InputSource{InputSource::Kind::Holder, -1});
}

const FocusKeys& Keys() {
    static const FocusKeys keys{
        {{Named("Up"), Named("pad:dpup"), {0, 1}},
         {Named("Down"), Named("pad:dpdown"), {0, -1}},
         {Named("Left"), Named("pad:dpleft"), {-1, 0}},
         {Named("Right"), Named("pad:dpright"), {1, 0}}},
        {Named("Return"), Named("Keypad Enter"), Named("pad:a")},
        {Named("Escape"), Named("pad:b")}};
    return keys;
}

bool AnyDown(const InputService& input, std::span<const InputSource> sources) {
    return std::any_of(sources.begin(), sources.end(), [&](const InputSource& s) { return input.SourceDown(s); });
}

}  // namespace

Canvas::Canvas() = default;
Canvas::~Canvas() {
    if (m_render) m_render->RemoveOverlay(*this);
}

void Canvas::OnEnable() {
    Engine* engine = Engine::Current();
    m_render = engine ? engine->GetService<RenderService>() : nullptr;
    if (m_render) m_render->AddOverlay(*this);
}

void Canvas::OnDisable() {
    if (m_render) m_render->RemoveOverlay(*this);
    m_render = nullptr;
    m_presses.clear();
}

Vector2 Canvas::ReferenceResolution() const {
    if (m_ReferenceResolution.x > 0 && m_ReferenceResolution.y > 0) return m_ReferenceResolution;
    const DisplaySettings& display = DisplaySettings::Current();
    return {static_cast<float>(display.referenceWidth), static_cast<float>(display.referenceHeight)};
}

float Canvas::ScaleFor(Vector2 pixels) const {
    return CanvasScale(pixels, ReferenceResolution(), m_MatchHeight);
}

void Canvas::Layout(Vector2 pixels) {
    // The scale is worked out again only when what it comes from changed (it takes a power).
    const Vector2 reference = ReferenceResolution();
    if (!m_scaleKnown || pixels.x != m_pixels.x || pixels.y != m_pixels.y || reference.x != m_scaledFrom.x ||
        reference.y != m_scaledFrom.y || m_MatchHeight != m_scaledMatch) {
        m_scale = CanvasScale(pixels, reference, m_MatchHeight);
        m_scaledFrom = reference;
        m_scaledMatch = m_MatchHeight;
        m_scaleKnown = true;
    }
    m_pixels = pixels;
    m_tree.Update(transform(), {0, 0, pixels.x / m_scale, pixels.y / m_scale});
}

bool Canvas::BoxOf(const UiWidget& widget, UiBox& box) const {
    for (const Item& item : m_tree.Items())
        if (item.widget == &widget) return box = item.box, true;
    return false;
}

bool Canvas::StateOf(const UiWidget& widget, UiBox& box, UiWidgetState& state) const {
    for (const Item& item : m_tree.Items())
        if (item.widget == &widget) return box = item.box, state = item.state, true;
    return false;
}

Vector2 Canvas::ToCanvas(Vector2 pixel) const {
    return {pixel.x / m_scale, (m_pixels.y - pixel.y) / m_scale};
}

const Canvas::Item* Canvas::HitAt(Vector2 point) const {
    for (auto it = m_tree.Items().rbegin(); it != m_tree.Items().rend(); ++it)
        if (it->catches && it->box.Contains(point)) return &*it;
    return nullptr;
}

const Canvas::Item* Canvas::ItemOf(const UiButton* button) const {
    for (const Item& item : m_tree.Items())
        if (item.widget == button) return &item;
    return nullptr;
}

UiWidget* Canvas::WidgetAt(Vector2 pixel) const {
    const Item* hit = HitAt(ToCanvas(pixel));
    return hit ? hit->widget : nullptr;
}

void Canvas::Update() {
    if (!m_render) return;
    const PixelRect area = m_render->DrawingArea();
    if (area.Empty()) return;
    Layout({static_cast<float>(area.w), static_cast<float>(area.h)});
    HandlePointers();
    HandleFocus();
}

void Canvas::HandlePointers() {
    const int count = Input::TouchCount();
    if (count == 0 && m_presses.empty()) return;
    for (int i = 0; i < count; ++i) {
        const Touch touch = Input::GetTouch(i);
        const Vector2 point = ToCanvas(touch.position);
        auto press = std::find_if(m_presses.begin(), m_presses.end(), [&](const Press& p) { return p.finger == touch.fingerId; });
        if (touch.phase == TouchPhase::Began) {
            if (press != m_presses.end()) m_presses.erase(press);
            const Item* hit = HitAt(point);
            if (!hit) continue;
            if (auto* button = dynamic_cast<UiButton*>(hit->widget)) {
                Ref<UiButton> usable = hit->button;
                button->OnPointerDown(hit->button != nullptr);
                // The hook may close the page or destroy the button; the press follows what is left.
                if (usable) m_presses.push_back({touch.fingerId, usable, true});
            }
            continue;
        }
        if (press == m_presses.end()) continue;
        const Item* item = ItemOf(press->button.Get());
        // A button that went away or became unusable mid-press lets the press go without a click.
        if (!item || !item->button) {
            m_presses.erase(press);
            continue;
        }
        press->over = item->box.Contains(point);
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
            UiButton* button = press->button.Get();
            const bool click = touch.phase == TouchPhase::Ended && press->over;
            m_presses.erase(press);
            if (click) button->Click();
        }
    }
    // Fingers that are no longer on the screen (the input lost them) end their presses without a click.
    std::erase_if(m_presses, [&](const Press& p) {
        for (int i = 0; i < count; ++i)
            if (Input::GetTouch(i).fingerId == p.finger) return false;
        return true;
    });
}

void Canvas::FindFocusPage() {
    // The page in front is the group of the topmost usable button: focus moves among its buttons only.
    m_focusVersion = m_tree.ButtonsVersion();
    m_focusBoxes.clear();
    m_focusButtons.clear();
    m_focusPage = nullptr;
    m_haveFocusPage = false;
    const std::vector<Item>& items = m_tree.Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->button || it->state.alpha <= 0) continue;
        if (!m_haveFocusPage) m_focusPage = it->group, m_haveFocusPage = true;
        if (it->group != m_focusPage) continue;
        m_focusButtons.push_back(it->button);
        m_focusBoxes.push_back(it->box);
    }
    // In reading order: the first button of the page is the first one authored.
    std::reverse(m_focusButtons.begin(), m_focusButtons.end());
    std::reverse(m_focusBoxes.begin(), m_focusBoxes.end());
}

void Canvas::HandleFocus() {
    if (m_focusVersion != m_tree.ButtonsVersion()) FindFocusPage();
    const auto at = std::find(m_focusButtons.begin(), m_focusButtons.end(), m_focus.Get());
    int current = at == m_focusButtons.end() ? -1 : static_cast<int>(at - m_focusButtons.begin());
    if (current < 0) m_focus = nullptr;

    const InputService* input = InputService::Current();
    if (!input || !input->AnySourceDown()) return;
    const FocusKeys& keys = Keys();
    for (const FocusKeys::Direction& d : keys.directions) {
        if (!input->SourceDown(d.key) && !input->SourceDown(d.pad)) continue;
        if (m_focusButtons.empty()) break;
        const int next = current < 0 ? 0 : NearestInDirection(m_focusBoxes, current, d.vector);
        if (next >= 0) current = next, m_focus = m_focusButtons[static_cast<std::size_t>(next)];
        break;
    }
    if (current >= 0 && AnyDown(*input, keys.confirm)) m_focusButtons[static_cast<std::size_t>(current)]->Click();
    if (AnyDown(*input, keys.back)) {
        // Back goes to the page in front, or to the front group without buttons when there is none.
        UiGroup* target = m_haveFocusPage ? m_focusPage : nullptr;
        const std::vector<Item>& items = m_tree.Items();
        if (!target)
            for (auto it = items.rbegin(); it != items.rend() && !target; ++it)
                if (it->group && it->state.interactable && it->state.alpha > 0) target = it->group;
        if (target) target->Back();
    }
}

void Canvas::DrawOverlay(SDL_Renderer* renderer, const PixelRect& area, SpriteTextures& textures) {
    if (area.Empty()) return;
    if (!m_texts) m_texts = std::make_unique<TextCache>(renderer);
    m_texts->BeginFrame();
    // Again at drawing: animators and late updates may have moved things since Update.
    Layout({static_cast<float>(area.w), static_cast<float>(area.h)});
    const UiDrawContext context{renderer, &textures, m_texts.get(), m_scale, static_cast<float>(area.h)};
    for (const Item& item : m_tree.Items()) {
        if (item.state.alpha <= 0) continue;
        // Pressed and focused are this drawing's own: the kept layout serves the next frames too.
        UiWidgetState state = item.state;
        if (item.button) {
            for (const Press& press : m_presses)
                if (press.button.Get() == item.button && press.over) state.pressed = true;
            state.focused = item.button == m_focus.Get();
        }
        item.widget->DrawWidget(context, item.box, state);
    }
}

void Canvas::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_ReferenceResolution", m_ReferenceResolution, Limits{0, 16384});
    f.Field("m_MatchHeight", m_MatchHeight, Limits{0, 1});
}

}  // namespace platform
