/*
 * Picks one authored item at random on start and spreads it over two images: the colour goes to
 * one, the sprite and the alpha to the other. The FieldTraits functions below let such items be
 * read from JSON, copied and written back.
 */
#include "ui/ui_image_random.hpp"

#include "platform/core/random.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/ui_image.hpp"

namespace Tolvane::UI {

void UIImageRandom::Start() {
    // With no items there is no valid index to draw, so both images keep their authored look.
    if (m_RandomItems.empty()) return;
    // The size is passed as the upper bound, so Range must leave that bound out: three items need
    // an index of 0, 1 or 2.
    const RandomImageItem& item = m_RandomItems[static_cast<std::size_t>(
        platform::Random::Range(0, static_cast<int>(m_RandomItems.size())))];
    // The pattern is drawn white so that it keeps its own colours, faded by the item's alpha over
    // the solid colour beneath.
    if (platform::UiImage* pattern = m_PatternImage.Get()) {
        pattern->SetSprite(item.sprite.Get());
        pattern->SetColor({1, 1, 1, item.color.a});
    }
    // The item's alpha is not used here: {0.2, 0.4, 0.6, 0.3} gives an opaque colour image and a
    // pattern at alpha 0.3.
    if (platform::UiImage* colour = m_ColorImage.Get()) colour->SetColor({item.color.r, item.color.g, item.color.b, 1});
}

void UIImageRandom::Describe(platform::Fields& fields) {
    Component::Describe(fields);
    fields.Field("m_RandomItems", m_RandomItems);
    fields.Field("m_ColorImage", m_ColorImage);
    fields.Field("m_PatternImage", m_PatternImage);
}

}  // namespace Tolvane::UI

namespace platform {

using Item = Tolvane::UI::UIImageRandom::RandomImageItem;

// Fills a local item first, so a failed read leaves the field unchanged; a key left out gets its
// default, white or no sprite.
void FieldTraits<Item>::Read(Item& field, const Json& v, ReferenceResolver& refs) {
    if (!v.is_object()) throw FieldError("expected a random image item {\"color\", \"sprite\"}");
    Item item;
    for (const auto& [key, value] : v.items()) {
        try {
            if (key == "color") FieldTraits<Color>::Read(item.color, value, refs);
            else if (key == "sprite") FieldTraits<Ref<Sprite>>::Read(item.sprite, value, refs);
            else throw FieldError("unknown key " + Quoted(key) + " of a random image item (known: color, sprite)");
        } catch (const FieldError& e) {
            // Puts the key in front of the inner path, so an error at /r inside "color" is
            // reported at /color/r.
            throw FieldError(e.what(), JsonPointer() / key / e.subpath);
        }
    }
    field = std::move(item);
}

void FieldTraits<Item>::Copy(Item& d, const Item& s, const CloneMap& m) {
    d.color = s.color;
    FieldTraits<Ref<Sprite>>::Copy(d.sprite, s.sprite, m);
}

Json FieldTraits<Item>::Write(const Item& f) {
    return Json{{"color", FieldTraits<Color>::Write(f.color)}, {"sprite", FieldTraits<Ref<Sprite>>::Write(f.sprite)}};
}

}  // namespace platform
