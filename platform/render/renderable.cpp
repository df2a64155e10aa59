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
Renderable::~Renderable() { std::erase(Registry(), this); }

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
