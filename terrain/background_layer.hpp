// One background layer: its authored name and templates, and where its next piece goes.
#pragma once

#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "terrain/background_block.hpp"

namespace Tolvane::TerrainGeneration {

/// A value record: the generator keeps its own copies and only ever changes those.
struct BackgroundLayer {
    /// A label for authoring; no code reads it.
    std::string name;
    std::vector<platform::Ref<BackgroundBlock>> Blocks;
    /// The copy placed last in this layer, or none.
    platform::Ref<BackgroundBlock> LastBlock;
    /// Where the next piece of this layer goes: the right edge of `LastBlock`.
    float CurrentX = 0;
    /// `CurrentX` before the last piece was placed.
    float PreviousX = 0;

    /// Back to an empty layer at x 0; `name` and `Blocks` stay.
    void Reset();
};

}  // namespace Tolvane::TerrainGeneration

namespace platform {

/// {"name": ..., "Blocks": [templates], "CurrentX": x, "PreviousX": x}; `LastBlock` is run-time state
/// and cannot be authored.
template <>
struct FieldTraits<Tolvane::TerrainGeneration::BackgroundLayer> {
    using Layer = Tolvane::TerrainGeneration::BackgroundLayer;
    static std::string Kind() { return "a background layer"; }
    static void Read(Layer& field, const Json& v, ReferenceResolver& refs);
    static void Copy(Layer& d, const Layer& s, const CloneMap& m);
    static Json Write(const Layer& f);
    static bool IsSet(const Layer&) { return true; }
};

/// The layers of a settings asset. Templates of different layers must differ in y or z: after a
/// reset every layer starts again at x 0, and two copies must never be placed at one position.
template <>
struct FieldTraits<std::vector<Tolvane::TerrainGeneration::BackgroundLayer>> {
    using List = std::vector<Tolvane::TerrainGeneration::BackgroundLayer>;
    static std::string Kind() { return "a list of background layers"; }
    static void Read(List& field, const Json& v, ReferenceResolver& refs);
    static void Copy(List& d, const List& s, const CloneMap& m);
    static Json Write(const List& f);
    static bool IsSet(const List&) { return true; }
};

}  // namespace platform
