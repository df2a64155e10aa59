#include "platform/render/renderable.hpp"

#include <algorithm>

#include "platform/reflect/fields.hpp"
#include "platform/render/sprite.hpp"

namespace platform {
namespace {
std::vector<Renderable*>& Registry() {
    static std::vector<Renderable*> all;
    return all;
}
std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

void RenderContext::DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Color tint, bool) {
    DrawSpriteTriangles(*this, sprite, localToWorld, tint);
}

Renderable::Renderable() { Registry().push_back(this); }
// A removed piece's renderers go one after another in the order they came, so the next to go is
// most often where the last one was: the search starts there rather than at the scene's templates.
Renderable::~Renderable() {
    static std::size_t s_lastGone = 0;
    auto& all = Registry();
    const auto from = all.begin() + static_cast<std::ptrdiff_t>(std::min(s_lastGone, all.size()));
    auto at = std::find(from, all.end(), this);
    if (at == all.end()) {
        at = std::find(all.begin(), from, this);
        if (at == from) return;
    }
    s_lastGone = static_cast<std::size_t>(at - all.begin());
    all.erase(at);
}

const std::vector<Renderable*>& Renderable::All() { return Registry(); }

void Renderable::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_SortingLayer", m_SortingLayer);
    f.Field("m_SortingOrder", m_SortingOrder);
}

void SortingLayers::Define(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    LayerNames() = std::move(names);
}

int SortingLayers::IndexOf(const std::string& name) {
    const auto& names = LayerNames();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) it = std::find(names.begin(), names.end(), "Default");
    return static_cast<int>(it - names.begin());
}

}  // namespace platform
