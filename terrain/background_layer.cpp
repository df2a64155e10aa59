/*
 * Resets a background layer's running state and moves layers between JSON, memory and clones. The
 * list functions hand each element to the single-layer ones, which hand the templates to the block
 * list's traits. Reading fills a local value and moves it into the field last, so a failed read
 * leaves the field as it was. Errors gain a path step at each level on their way out.
 */
#include "terrain/background_layer.hpp"

#include <cmath>

namespace Tolvane::TerrainGeneration {

// Clears only where the layer has got to; its name and templates stay.
void BackgroundLayer::Reset() {
    LastBlock = nullptr;
    CurrentX = 0;
    PreviousX = 0;
}

}  // namespace Tolvane::TerrainGeneration

namespace platform {

using Tolvane::TerrainGeneration::BackgroundBlock;
using Tolvane::TerrainGeneration::BackgroundLayer;

namespace {
using BlockList = FieldTraits<std::vector<Ref<BackgroundBlock>>>;

float ReadX(const Json& v, const char* key) { return JsonReader(v, JsonPointer() / key).Float(); }
}  // namespace

// A key left out takes a new layer's default, not the field's earlier value. LastBlock is no known
// key, so it is refused like a misspelt one.
void FieldTraits<BackgroundLayer>::Read(Layer& field, const Json& v, ReferenceResolver& refs) {
    if (!v.is_object()) throw FieldError("expected a background layer {\"name\", \"Blocks\", ...}");
    Layer layer;
    for (const auto& [key, value] : v.items()) {
        if (key == "name") {
            if (!value.is_string()) throw FieldError("expected a string", JsonPointer() / "name");
            layer.name = value.get<std::string>();
        } else if (key == "Blocks") {
            try {
                BlockList::Read(layer.Blocks, value, refs);
            } catch (const FieldError& e) {
                throw FieldError(e.what(), JsonPointer() / "Blocks" / e.subpath);
            }
        } else if (key == "CurrentX") {
            layer.CurrentX = ReadX(value, "CurrentX");
        } else if (key == "PreviousX") {
            layer.PreviousX = ReadX(value, "PreviousX");
        } else {
            throw FieldError("unknown key " + Quoted(key) +
                                 " of a background layer (known: name, Blocks, CurrentX, PreviousX)",
                             JsonPointer() / key);
        }
    }
    field = std::move(layer);
}

// Unlike the JSON form, a copy carries LastBlock too, through the same clone map as the templates,
// so it goes along with the two positions.
void FieldTraits<BackgroundLayer>::Copy(Layer& d, const Layer& s, const CloneMap& m) {
    d.name = s.name;
    BlockList::Copy(d.Blocks, s.Blocks, m);
    FieldTraits<Ref<BackgroundBlock>>::Copy(d.LastBlock, s.LastBlock, m);
    d.CurrentX = s.CurrentX;
    d.PreviousX = s.PreviousX;
}

// LastBlock is left out, since Read would reject it.
Json FieldTraits<BackgroundLayer>::Write(const Layer& f) {
    return Json{{"name", f.name}, {"Blocks", BlockList::Write(f.Blocks)}, {"CurrentX", f.CurrentX},
                {"PreviousX", f.PreviousX}};
}

void FieldTraits<std::vector<BackgroundLayer>>::Read(List& field, const Json& v, ReferenceResolver& refs) {
    if (!v.is_array()) throw FieldError("expected a list of background layers");
    List layers(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            FieldTraits<BackgroundLayer>::Read(layers[i], v[i], refs);
        } catch (const FieldError& e) {
            // An error at /Blocks/2 in layer 1 leaves here as /1/Blocks/2.
            throw FieldError(e.what(), JsonPointer() / i / e.subpath);
        }
    }
    // Every layer starts at x 0 after a reset, so templates of two layers at one y and z would one
    // day be placed at one position.
    for (std::size_t j = 1; j < layers.size(); ++j) {
        // Each layer is compared with the earlier ones only, so a pair of layers is met once and
        // templates within one layer may share y and z. The match is exact and ignores x: y 2, z 5
        // in layers 0 and 1 is refused, y 2 against 2.5 passes.
        for (std::size_t b = 0; b < layers[j].Blocks.size(); ++b) {
            const Vector3 pb = layers[j].Blocks[b]->transform().Position();
            for (std::size_t i = 0; i < j; ++i) {
                for (const auto& other : layers[i].Blocks) {
                    const Vector3 pa = other->transform().Position();
                    if (pa.y == pb.y && pa.z == pb.z)
                        throw FieldError("the template " + layers[j].Blocks[b]->TemplateFile() + " stands at y " +
                                             Json(pb.y).dump() + ", z " + Json(pb.z).dump() + " like " +
                                             other->TemplateFile() + " of layer " + std::to_string(i) +
                                             ": background layers must differ in y or z",
                                         JsonPointer() / j / "Blocks" / b);
                }
            }
        }
    }
    field = std::move(layers);
}

void FieldTraits<std::vector<BackgroundLayer>>::Copy(List& d, const List& s, const CloneMap& m) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<BackgroundLayer>::Copy(d[i], s[i], m);
}

Json FieldTraits<std::vector<BackgroundLayer>>::Write(const List& f) {
    // Starts as an array so that no layers write [], not null, which Read would refuse.
    Json out = Json::array();
    for (const auto& layer : f) out.push_back(FieldTraits<BackgroundLayer>::Write(layer));
    return out;
}

}  // namespace platform
