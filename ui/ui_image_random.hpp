// A panel's decoration: before the first frame it picks one of its authored colour-and-pattern pairs
// at random and paints the panel's colour image and pattern image with it.
#pragma once

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {
class Sprite;
class UiImage;
}  // namespace platform

namespace Tolvane::UI {

class UIImageRandom : public platform::Component {
public:
    struct RandomImageItem {
        platform::Color color{1, 1, 1, 1};
        platform::Ref<platform::Sprite> sprite;
    };

    const std::vector<RandomImageItem>& RandomItems() const { return m_RandomItems; }

    void Start() override;
    void Describe(platform::Fields& fields) override;

private:
    std::vector<RandomImageItem> m_RandomItems;
    platform::Ref<platform::UiImage> m_ColorImage;
    platform::Ref<platform::UiImage> m_PatternImage;
};

}  // namespace Tolvane::UI

namespace platform {

/// {"color": colour, "sprite": "sprites/x.json"}; both keys may be left out.
template <>
struct FieldTraits<Tolvane::UI::UIImageRandom::RandomImageItem> {
    using Item = Tolvane::UI::UIImageRandom::RandomImageItem;
    static std::string Kind() { return "a random image item {\"color\", \"sprite\"}"; }
    static void Read(Item& field, const Json& v, ReferenceResolver& refs);
    static void Copy(Item& d, const Item& s, const CloneMap& m);
    static Json Write(const Item& f);
    static bool IsSet(const Item&) { return true; }
};

}  // namespace platform
