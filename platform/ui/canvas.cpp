#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/ui/text_cache.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_focus.hpp"
#include "platform/ui/ui_group.hpp"

namespace platform {
namespace {

struct Direction {
    const char* key;
    const char* pad;
    Vector2 vector;
};
constexpr Direction kDirections[] = {
    {"Up", "dpup", {0, 1}}, {"Down", "dpdown", {0, -1}}, {"Left", "dpleft", {-1, 0}}, {"Right", "dpright", {1, 0}}};

// An animator moves and scales the widget's object: its local position is a further offset in canvas
// units, its local scale grows the rectangle about the pivot (and the texts in it).
UiBox Animated(UiBox box, Vector2 pivot, const Transform& transform, UiWidgetState& state) {
    const Vector3 p = transform.LocalPosition();
    const Vector3 k = transform.LocalScale();
    const float kx = std::abs(k.x), ky = std::abs(k.y);
    if (kx != 1 || ky != 1) {
        const float px = box.x + box.w * pivot.x, py = box.y + box.h * pivot.y;
        box = {px - (px - box.x) * kx, py - (py - box.y) * ky, box.w * kx, box.h * ky};
        state.scale *= std::min(kx, ky);
    }
    box.x += p.x;
    box.y += p.y;
    return box;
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
    m_pixels = pixels;
    m_scale = ScaleFor(pixels);
    m_items.clear();
    const UiBox root{0, 0, pixels.x / m_scale, pixels.y / m_scale};
    UiWidgetState state;
    UiGroup* group = gameObject().GetComponent<UiGroup>();
    bool blocks = true;
    if (group && group->IsActiveAndEnabled()) {
        state.alpha = group->Alpha();
        state.interactable = group->Interactable();
        blocks = group->BlocksInput();
    } else {
        group = nullptr;
    }
    Walk(transform(), root, state, blocks, group);
}

void Canvas::Walk(const Transform& parent, const UiBox& parentBox, UiWidgetState state, bool blocks,
                  UiGroup* group) {
    for (const Transform* child : parent.Children()) {
        GameObject& object = child->gameObject();
        if (!object.ActiveInHierarchy()) continue;
        UiWidgetState own = state;
        bool ownBlocks = blocks;
        UiGroup* ownGroup = group;
        if (UiGroup* g = object.GetComponent<UiGroup>(); g && g->IsActiveAndEnabled()) {
            own.alpha *= g->Alpha();
            own.interactable = own.interactable && g->Interactable();
            ownBlocks = ownBlocks && g->BlocksInput();
            ownGroup = g;
        }
        UiWidget* widget = object.GetComponent<UiWidget>();
        UiBox box = parentBox;
        if (widget && widget->IsActiveAndEnabled()) {
            box = Animated(PlaceInParent(parentBox, widget->Anchoring()), widget->Anchoring().pivot, *child, own);
            UiButton* button = dynamic_cast<UiButton*>(widget);
            if (button && !(own.interactable && button->Interactable())) button = nullptr;
            m_items.push_back({widget, box, own, ownBlocks && own.alpha > 0 && widget->CatchesPointer(), ownGroup,
                               button});
        }
        Walk(*child, box, own, ownBlocks, ownGroup);
    }
}

bool Canvas::BoxOf(const UiWidget& widget, UiBox& box) const {
    for (const Item& item : m_items)
        if (item.widget == &widget) return box = item.box, true;
    return false;
}

bool Canvas::StateOf(const UiWidget& widget, UiBox& box, UiWidgetState& state) const {
    for (const Item& item : m_items)
        if (item.widget == &widget) return box = item.box, state = item.state, true;
    return false;
}

Vector2 Canvas::ToCanvas(Vector2 pixel) const {
    return {pixel.x / m_scale, (m_pixels.y - pixel.y) / m_scale};
}

const Canvas::Item* Canvas::HitAt(Vector2 point) const {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (it->catches && it->box.Contains(point)) return &*it;
    return nullptr;
}

const Canvas::Item* Canvas::ItemOf(const UiButton* button) const {
    for (const Item& item : m_items)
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

void Canvas::HandleFocus() {
    // The page in front is the group of the topmost usable button: focus moves among its buttons only.
    m_focusBoxes.clear();
    m_focusButtons.clear();
    UiGroup* page = nullptr;
    bool havePage = false;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (!it->button || it->state.alpha <= 0) continue;
        if (!havePage) page = it->group, havePage = true;
        if (it->group != page) continue;
        m_focusButtons.push_back(it->button);
        m_focusBoxes.push_back(it->box);
    }
    // In reading order: the first button of the page is the first one authored.
    std::reverse(m_focusButtons.begin(), m_focusButtons.end());
    std::reverse(m_focusBoxes.begin(), m_focusBoxes.end());
    const auto at = std::find(m_focusButtons.begin(), m_focusButtons.end(), m_focus.Get());
    int current = at == m_focusButtons.end() ? -1 : static_cast<int>(at - m_focusButtons.begin());
    if (current < 0) m_focus = nullptr;

    for (const Direction& d : kDirections) {
        if (!Input::GetKeyDown(d.key) && !Input::GetControllerButtonDown(d.pad)) continue;
        if (m_focusButtons.empty()) break;
        const int next = current < 0 ? 0 : NearestInDirection(m_focusBoxes, current, d.vector);
        if (next >= 0) current = next, m_focus = m_focusButtons[static_cast<std::size_t>(next)];
        break;
    }
    const bool confirm = Input::GetKeyDown("Return") || Input::GetKeyDown("Keypad Enter") ||
                         Input::GetControllerButtonDown("a");
    if (confirm && current >= 0) m_focusButtons[static_cast<std::size_t>(current)]->Click();
    if (Input::GetKeyDown("Escape") || Input::GetControllerButtonDown("b")) {
        // Back goes to the page in front, or to the front group without buttons when there is none.
        UiGroup* target = havePage ? page : nullptr;
        if (!target)
            for (auto it = m_items.rbegin(); it != m_items.rend() && !target; ++it)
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
    for (Item& item : m_items) {
        if (item.state.alpha <= 0) continue;
        if (item.button) {
            for (const Press& press : m_presses)
                if (press.button.Get() == item.button && press.over) item.state.pressed = true;
            item.state.focused = item.button == m_focus.Get();
        }
        item.widget->DrawWidget(context, item.box, item.state);
    }
}

void Canvas::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_ReferenceResolution", m_ReferenceResolution, Limits{0, 16384});
    f.Field("m_MatchHeight", m_MatchHeight, Limits{0, 1});
}

}  // namespace platform
