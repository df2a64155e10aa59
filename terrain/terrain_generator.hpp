// The one component that builds the endless world: it places copies of the terrain pieces end to
// end ahead of the runner, fills each background layer, removes what is far behind, and tears it
// all down when the world is reset.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/random.hpp"
#include "terrain/background_block.hpp"
#include "terrain/background_layer.hpp"
#include "terrain/block.hpp"
#include "terrain/position_key.hpp"
#include "terrain/position_map.hpp"
#include "terrain/terrain_generation_settings.hpp"

namespace Tolvane {
namespace Characters {
class Character;
}

namespace TerrainGeneration {

class TerrainGenerator : public platform::Component {
public:
    using BlockMap = ExactPositionMap<platform::Ref<Block>>;
    using BackgroundBlockMap = ExactPositionMap<platform::Ref<BackgroundBlock>>;
    /// A piece placed or removed: its template's file and its placement x.
    using BlockHandler = platform::Handler<const std::string&, float>;

    /// Seen by the headless trace, so that a run's world can be read back.
    static inline platform::Event<const std::string&, float> OnBlockCreated{"TerrainGenerator.CreateBlock"};
    static inline platform::Event<const std::string&, float> OnBlockRemoved{"TerrainGenerator.RemoveBlock"};
    static inline platform::Event<const std::string&, float> OnBackgroundBlockCreated{
        "TerrainGenerator.CreateBackgroundBlock"};
    static inline platform::Event<const std::string&, float> OnBackgroundBlockRemoved{
        "TerrainGenerator.RemoveBackgroundBlock"};

    /// Game time between two removal passes.
    static constexpr float REMOVE_INTERVAL = 5.0f;

    ~TerrainGenerator() override = 0;

    /// The live generator, or none.
    static TerrainGenerator* Singleton() { return m_Singleton.Get(); }
    float PreviousX() const { return m_PreviousX; }
    /// The terrain front: where the next terrain piece goes.
    float CurrentX() const { return m_CurrentX; }
    TerrainGenerationSettings* Settings() const { return m_Settings.Get(); }

    // Read-only views for tools and tests.
    const BlockMap& Blocks() const { return m_Blocks; }
    const BackgroundBlockMap& BackgroundBlocks() const { return m_BackgroundBlocks; }
    const std::vector<BackgroundLayer>& BackgroundLayers() const { return m_BackgroundLayers; }
    float FathestBackgroundX() const { return m_FathestBackgroundX; }
    int GeneratedStartBlocksCount() const { return m_GeneratedStartBlocksCount; }
    int GeneratedMiddleBlocksCount() const { return m_GeneratedMiddleBlocksCount; }
    int GeneratedEndBlocksCount() const { return m_GeneratedEndBlocksCount; }
    float DestroyRange() const { return m_DestroyRange; }
    float GenerateRange() const { return m_GenerateRange; }
    float BackgroundGenerateRange() const { return m_BackgroundGenerateRange; }
    Block* LastBlock() const { return m_LastBlock.Get(); }

    /// Tears the world down and rewinds all placement state; `PreviousX` and the removal clock stay.
    virtual void Reset();
    /// One placement step: at most one terrain piece and one piece per background layer.
    virtual void Generate();
    /// One removal pass: collects what `IsRemovable` selects, then removes it.
    virtual void Remove();
    /// Removes every placed copy, terrain and background, each through its `OnRemove`.
    virtual void RemoveAll();
    /// Removes the terrain copy registered at exactly `position`; false when there is none.
    virtual bool RemoveBlockAt(platform::Vector3 position);
    virtual void RemoveBlock(Block* block);
    virtual void RemoveBackgroundBlock(BackgroundBlock* block);
    /// Places a copy of the terrain template at `position`; false for no template or a taken position.
    virtual bool CreateBlock(Block* prefab, platform::Vector3 position);
    /// Places a copy of the background template in layer `layerIndex`, at x of `position` and the
    /// template's own y and z. `layer` is a copy of that layer's record, for overrides; this one works
    /// on its own record. False for no template, no such layer or a taken position.
    virtual bool CreateBackgroundBlock(BackgroundBlock* prefab, platform::Vector3 position, BackgroundLayer layer,
                                       int layerIndex);

    /// The terrain copy under the runner (by placement x and width), or none.
    Block* GetCharacterBlock() const;

    /// A weighted pick: r = total weight times a draw in [0, 1], then the first entry whose weight
    /// is above what is left of r. A tie goes to the later entry; when r reaches the total (a draw
    /// of 1, rounding, all weights 0) the last entry. None for an empty list, without a draw.
    template <class T>
    static T* ChooseFrom(const std::vector<platform::Ref<T>>& blocks);
    /// `ChooseFrom`'s pick for a draw already made: a frame that places nothing makes the draw (the
    /// random sequence must not depend on placements) but need not walk the weights.
    template <class T>
    static T* PickWith(const std::vector<platform::Ref<T>>& blocks, float draw);

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    TerrainGenerator();

    /// What one removal pass keeps: everything within `m_DestroyRange` behind the runner and everything
    /// ahead of it, and everything within `m_DestroyRange` of what the main camera shows.
    struct RemovalWindow {
        float behindX = 0;     // a copy whose right edge is left of this is behind the runner
        bool hasView = false;  // no camera: only the runner counts
        float viewLeft = 0, viewRight = 0;
    };
    /// Worked out once per pass from the runner, the main camera and `m_DestroyRange` (0 if negative).
    virtual RemovalWindow GetRemovalWindow() const;
    /// The removal rule for a copy placed at `placedX` spanning `width`: behind the runner and clear
    /// of the view. The pass itself never removes the copy under the runner nor a layer's front copy.
    virtual bool IsRemovable(float placedX, float width, const RemovalWindow& window) const;

    static inline platform::Ref<TerrainGenerator> m_Singleton;

    BlockMap m_Blocks;
    BackgroundBlockMap m_BackgroundBlocks;
    std::vector<BackgroundLayer> m_BackgroundLayers;
    float m_PreviousX = 0;
    float m_CurrentX = 0;
    float m_FathestBackgroundX = 0;
    platform::Ref<TerrainGenerationSettings> m_Settings;
    int m_GeneratedStartBlocksCount = 0;
    int m_GeneratedMiddleBlocksCount = 0;
    int m_GeneratedEndBlocksCount = 0;
    float m_DestroyRange = 100;
    float m_GenerateRange = 100;
    float m_BackgroundGenerateRange = 200;
    platform::Ref<Characters::Character> m_Character;
    platform::Ref<Block> m_LastBlock;
    platform::Ref<BackgroundBlock> m_LastBackgroundBlock;
    float m_RemoveTime = 0;
    bool m_Reset = false;

private:
    void GameManager_OnReset();
    /// The runner's x; far left of everything when there is no runner, so that nothing but the
    /// first piece is placed and nothing is removed.
    float RunnerX() const;
    using PositionSet = std::set<platform::Vector3, ExactPositionLess>;
    /// True when a live copy holds `position` in `map` (an entry whose copy is gone is dropped). Such
    /// a placement is refused and logged once per position until the next reset, so a generator that
    /// keeps trying writes one line, not one a frame.
    template <class Map>
    static bool Taken(Map& map, PositionSet& refused, const char* kind, const Block& prefab, platform::Vector3 position);

    PositionSet m_RefusedBlockPositions;
    PositionSet m_RefusedBackgroundPositions;
    bool m_IsDuplicate = false;
};

template <class T>
T* TerrainGenerator::ChooseFrom(const std::vector<platform::Ref<T>>& blocks) {
    return blocks.empty() ? nullptr : PickWith(blocks, platform::Random::Value());
}

template <class T>
T* TerrainGenerator::PickWith(const std::vector<platform::Ref<T>>& blocks, float draw) {
    if (blocks.empty()) return nullptr;
    float total = 0;
    for (const auto& b : blocks)
        if (b) total += b->Probability();
    float r = total * draw;
    for (const auto& b : blocks) {
        if (!b) continue;
        const float p = b->Probability();
        if (r < p) return b.Get();
        r -= p;
    }
    return blocks.back().Get();
}

}  // namespace TerrainGeneration
}  // namespace Tolvane
