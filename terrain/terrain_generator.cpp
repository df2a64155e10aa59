/*
 * Places terrain and background pieces ahead of the runner and destroys those left behind. Update
 * drives it with a timed Remove and then Generate, which picks templates by weight and hands them
 * to CreateBlock or CreateBackgroundBlock. These copy the template, move the front on by the
 * copy's width, register the copy under its exact position and raise an event. Remove and
 * RemoveAll gather pieces from the same registers, then take them out one by one. Awake has to
 * copy the background layers before a background piece can be placed, and Reset takes every front
 * back to 0.
 */
#include "terrain/terrain_generator.hpp"

#include <algorithm>
#include <limits>

#include "characters/character.hpp"
#include "game/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/render/camera.hpp"

namespace Tolvane::TerrainGeneration {

namespace {
std::string Text(platform::Vector3 p) {
    return "(" + platform::Json(p.x).dump() + ", " + platform::Json(p.y).dump() + ", " + platform::Json(p.z).dump() +
           ")";
}

/// Takes `block` out of `map` and returns its placement x. The entry is looked up under the copy's
/// current position as its root stays put (it should), else found by a walk, so that a piece moved
/// by mistake is still unregistered and removed, never leaked.
template <class Map, class T>
float Unregister(Map& map, T* block) {
    auto it = map.find(block->transform().Position());
    if (it == map.end() || it->second.Get() != block)
        it = std::find_if(map.begin(), map.end(), [block](const auto& entry) { return entry.second.Get() == block; });
    // An unregistered piece has no placement key, so its current x stands in.
    if (it == map.end()) return block->transform().Position().x;
    const float x = it->first.x;
    map.erase(it);
    return x;
}
}  // namespace

TerrainGenerator::TerrainGenerator() {
    m_DestroyRange = 100;
    m_GenerateRange = 100;
    m_BackgroundGenerateRange = 200;
}

TerrainGenerator::~TerrainGenerator() = default;

void TerrainGenerator::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Settings", m_Settings, platform::Required);
    f.Field("m_Character", m_Character, platform::Required);
    f.Field("m_DestroyRange", m_DestroyRange);
    f.Field("m_GenerateRange", m_GenerateRange);
    f.Field("m_BackgroundGenerateRange", m_BackgroundGenerateRange);
    f.Operation("Reset", &TerrainGenerator::Reset);
    f.Operation("Generate", &TerrainGenerator::Generate);
    f.Operation("Remove", &TerrainGenerator::Remove);
    f.Operation("RemoveAll", &TerrainGenerator::RemoveAll);
}

void TerrainGenerator::Awake() {
    if (m_Singleton && m_Singleton.Get() != this) {
        // The flag keeps Update and the reset handler idle on this second generator, which returns
        // before it subscribes or touches the singleton.
        m_IsDuplicate = true;
        platform::Destroy(&gameObject());
        return;
    }
    m_Singleton = this;
    m_Blocks.clear();
    m_BackgroundBlocks.clear();
    m_BackgroundLayers.clear();
    if (m_Settings) {
        const auto& layers = m_Settings->BackgroundLayers();
        m_BackgroundLayers.resize(layers.size());
        // Copied because placing pieces changes CurrentX and LastBlock, and the settings asset is
        // shared.
        for (std::size_t i = 0; i < layers.size(); ++i) m_BackgroundLayers[i] = layers[i];
    }
    GameManager::OnReset.Subscribe({this, &TerrainGenerator::GameManager_OnReset});
}

void TerrainGenerator::OnDestroy() {
    // A duplicate that is destroyed leaves the real generator registered.
    if (m_Singleton.Get() == this) m_Singleton = nullptr;
}

void TerrainGenerator::GameManager_OnReset() {
    if (!m_IsDuplicate) Reset();
}

void TerrainGenerator::Update() {
    if (m_Reset || m_IsDuplicate) return;
    if (m_RemoveTime < platform::Time::GameTime()) {
        m_RemoveTime = platform::Time::GameTime() + REMOVE_INTERVAL;
        Remove();
    }
    Generate();
}

float TerrainGenerator::RunnerX() const {
    if (Characters::Character* runner = m_Character.Get()) return runner->transform().Position().x;
    // With no runner, no edge is below minus infinity plus a range, so a sequence gets its first
    // piece and then waits.
    return -std::numeric_limits<float>::infinity();
}

void TerrainGenerator::Generate() {
    if (!m_Settings) return;
    const TerrainGenerationSettings& settings = *m_Settings;
    const float runnerX = RunnerX();

    // The front is tested, not the end of the new piece: with a length of 200 and the front at
    // 195, a piece 10 wide still goes in and moves the front to 205.
    if (m_CurrentX < settings.LevelLength() || settings.LevelLength() <= 0) {
        const TerrainGenerationSettings::Templates* section = nullptr;
        int* placed = nullptr;
        int count = 0;
        // Sections run in order, each starting once the one before has reached its count. With
        // counts 1, -1 and 1, one start piece is followed by middle pieces without end, and the
        // end section is not reached.
        if (m_GeneratedStartBlocksCount < settings.StartBlocksCount() || settings.StartBlocksCount() <= 0) {
            section = &settings.StartBlocks();
            placed = &m_GeneratedStartBlocksCount;
            count = settings.StartBlocksCount();
        } else if (m_GeneratedMiddleBlocksCount < settings.MiddleBlocksCount() || settings.MiddleBlocksCount() <= 0) {
            section = &settings.MiddleBlocks();
            placed = &m_GeneratedMiddleBlocksCount;
            count = settings.MiddleBlocksCount();
        } else if (m_GeneratedEndBlocksCount < settings.EndBlocksCount() || settings.EndBlocksCount() <= 0) {
            section = &settings.EndBlocks();
            placed = &m_GeneratedEndBlocksCount;
            count = settings.EndBlocksCount();
        }
        // The pick's draw is made on every call that gets here, as `ChooseFrom` would make it; the
        // weights are walked only when a piece goes in, so a frame without one stays a few comparisons.
        if (section && !section->empty()) {
            const float draw = platform::Random::Value();
            Block* last = m_LastBlock.Get();
            // m_CurrentX is already the right edge of the last piece, so this is where another
            // piece of that width would end. With the front at 90, a last width of 10, the runner
            // at 0 and a range of 100, the edge is 100 and nothing is placed until the runner
            // moves past 0.
            const float edge = last ? m_CurrentX + last->Width() : 0.0f;
            if (!last || edge < runnerX + m_GenerateRange) {
                if (Block* prefab = PickWith(*section, draw)) {
                    // An endless section leaves its counter at 0, so a long run cannot overflow
                    // it.
                    if (count > 0) ++*placed;
                    CreateBlock(prefab, {m_CurrentX, 0, 0});
                }
            }
        }
    }

    for (int i = 0; i < static_cast<int>(m_BackgroundLayers.size()); ++i) {
        // Each layer draws for its turn on every call, so layers do not all grow in the same
        // frame.
        if (platform::Random::Range(0, 2) != 1) continue;
        const BackgroundLayer& layer = m_BackgroundLayers[static_cast<std::size_t>(i)];
        if (layer.Blocks.empty()) continue;
        const float draw = platform::Random::Value();
        BackgroundBlock* last = layer.LastBlock.Get();
        const float edge = last ? layer.CurrentX + last->Width() : 0.0f;
        // The level length is not consulted, so scenery goes on after the terrain has stopped. The
        // zeros passed for y and z are replaced by the template's own in CreateBackgroundBlock.
        if (!last || edge < runnerX + m_BackgroundGenerateRange)
            if (BackgroundBlock* prefab = PickWith(layer.Blocks, draw))
                CreateBackgroundBlock(prefab, {layer.CurrentX, 0, 0}, layer, i);
    }
}

bool TerrainGenerator::CreateBlock(Block* prefab, platform::Vector3 position) {
    if (!prefab) return false;
    // Tested before PreGenerate, so a refused piece runs no hook, makes no copy and leaves the
    // front where it was.
    if (Taken(m_Blocks, m_RefusedBlockPositions, "terrain", *prefab, position)) return false;
    prefab->PreGenerate(*this);
    Block* copy = platform::Instantiate(*prefab, position, 0);
    copy->TakeTemplateFile(*prefab);
    m_PreviousX = m_CurrentX;
    m_CurrentX += copy->Width();
    m_Blocks.emplace(position, copy);
    // The copy is registered and the front has moved by now, but m_LastBlock still names the piece
    // before it.
    prefab->PostGenerate(*this);
    m_LastBlock = copy;
    OnBlockCreated.Raise(copy->TemplateFile(), position.x);
    return true;
}

bool TerrainGenerator::CreateBackgroundBlock(BackgroundBlock* prefab, platform::Vector3 position,
                                             BackgroundLayer /*layer*/, int layerIndex) {
    // The index, not the layer passed by value, selects the record to update; changes to that copy
    // would be lost.
    if (!prefab || layerIndex < 0 || layerIndex >= static_cast<int>(m_BackgroundLayers.size())) return false;
    const platform::Vector3 own = prefab->transform().Position();
    // Only x comes from the caller. The template's own y and z keep layers apart in the shared
    // register when their fronts are at the same x.
    const platform::Vector3 at{position.x, own.y, own.z};
    if (Taken(m_BackgroundBlocks, m_RefusedBackgroundPositions, "background", *prefab, at)) return false;
    prefab->PreGenerate(*this);
    BackgroundBlock* copy = platform::Instantiate(*prefab, at, 0);
    copy->TakeTemplateFile(*prefab);
    // Drawn once and stored on the copy, so later edge and removal sums use the width the front
    // moved by. For example, a draw of 9.5 takes CurrentX from 40 to 49.5.
    const float width = platform::Random::Range(copy->MinWidth(), copy->MaxWidth());
    BackgroundLayer& record = m_BackgroundLayers[static_cast<std::size_t>(layerIndex)];
    record.PreviousX = record.CurrentX;
    record.CurrentX += width;
    copy->SetWidth(width);
    record.LastBlock = copy;
    m_BackgroundBlocks.emplace(at, copy);
    prefab->PostGenerate(*this);
    m_FathestBackgroundX = std::max(m_FathestBackgroundX, record.CurrentX);
    OnBackgroundBlockCreated.Raise(copy->TemplateFile(), at.x);
    return true;
}

template <class Map>
bool TerrainGenerator::Taken(Map& map, PositionSet& refused, const char* kind, const Block& prefab,
                             platform::Vector3 position) {
    const auto it = map.find(position);
    if (it == map.end()) return false;
    // The registered copy is gone, so its stale entry is dropped and the position is free again.
    if (!it->second) {
        map.erase(it);
        return false;
    }
    // insert reports true only for a new position, so a refusal retried every frame is logged once
    // until Reset clears the set.
    if (refused.insert(position).second)
        platform::Log(std::string("TerrainGenerator: a ") + kind + " piece of " + prefab.TemplateFile() +
                      " was not placed at " + Text(position) + ": a piece is already there");
    return true;
}

void TerrainGenerator::RemoveBlock(Block* block) {
    if (!block) return;
    // Runs while the piece is still registered, so the hook can find it through the generator.
    block->OnRemove(*this);
    // The event reports the x the piece was placed at, even if its root has moved since.
    const float placedX = Unregister(m_Blocks, block);
    platform::Destroy(&block->gameObject());
    OnBlockRemoved.Raise(block->TemplateFile(), placedX);
}

void TerrainGenerator::RemoveBackgroundBlock(BackgroundBlock* block) {
    if (!block) return;
    block->OnRemove(*this);
    const float placedX = Unregister(m_BackgroundBlocks, block);
    platform::Destroy(&block->gameObject());
    OnBackgroundBlockRemoved.Raise(block->TemplateFile(), placedX);
}

bool TerrainGenerator::RemoveBlockAt(platform::Vector3 position) {
    const auto it = m_Blocks.find(position);
    if (it == m_Blocks.end()) return false;
    Block* block = it->second.Get();
    if (!block) {
        m_Blocks.erase(it);
        return false;
    }
    RemoveBlock(block);
    return true;
}

TerrainGenerator::RemovalWindow TerrainGenerator::GetRemovalWindow() const {
    // A negative range counts as 0, so it cannot push the limits past the runner or into the view.
    const float range = std::max(m_DestroyRange, 0.0f);
    RemovalWindow window;
    window.behindX = RunnerX() - range;
    if (const platform::Camera* camera = platform::Camera::Main()) {
        const float x = camera->transform().Position().x;
        // OrthographicSize is used as half the view's height. With size 5, aspect 2, the camera at
        // 50 and a range of 10, the window runs from 30 to 70.
        const float halfWidth = camera->OrthographicSize() * camera->Aspect();
        window.hasView = true;
        window.viewLeft = x - halfWidth - range;
        window.viewRight = x + halfWidth + range;
    }
    return window;
}

bool TerrainGenerator::IsRemovable(float placedX, float width, const RemovalWindow& window) const {
    const float right = placedX + width;
    // A piece must be behind the runner and also out of view. With behindX 200 and a view window
    // from 150 to 450, a piece covering 180 to 190 is behind but still in the window, so it stays.
    if (right >= window.behindX) return false;
    return !window.hasView || right < window.viewLeft || placedX > window.viewRight;
}

void TerrainGenerator::Remove() {
    if (!m_Character) return;
    const RemovalWindow window = GetRemovalWindow();
    const Block* under = GetCharacterBlock();
    // Gathered first, because RemoveBlock erases from the map and would invalidate the iterators
    // of this walk.
    std::vector<Block*> blocks;
    for (const auto& [key, ref] : m_Blocks) {
        Block* block = ref.Get();
        // The last piece stays because Generate treats a missing one as a fresh start and would
        // place the next without a range test.
        if (block && block != under && block != m_LastBlock.Get() && IsRemovable(key.x, block->Width(), window))
            blocks.push_back(block);
    }
    std::vector<BackgroundBlock*> backgrounds;
    for (const auto& [key, ref] : m_BackgroundBlocks) {
        BackgroundBlock* block = ref.Get();
        if (!block || !IsRemovable(key.x, block->Width(), window)) continue;
        // The last piece of every layer is kept for the same reason as the last terrain piece.
        const bool front = std::any_of(m_BackgroundLayers.begin(), m_BackgroundLayers.end(),
                                       [block](const BackgroundLayer& l) { return l.LastBlock.Get() == block; });
        if (!front) backgrounds.push_back(block);
    }
    for (Block* block : blocks) RemoveBlock(block);
    for (BackgroundBlock* block : backgrounds) RemoveBackgroundBlock(block);
}

// Ignores the removal window and spares neither the last pieces nor the one under the runner.
void TerrainGenerator::RemoveAll() {
    std::vector<Block*> blocks;
    for (const auto& entry : m_Blocks)
        if (Block* block = entry.second.Get()) blocks.push_back(block);
    std::vector<BackgroundBlock*> backgrounds;
    for (const auto& entry : m_BackgroundBlocks)
        if (BackgroundBlock* block = entry.second.Get()) backgrounds.push_back(block);
    for (Block* block : blocks) RemoveBlock(block);
    for (BackgroundBlock* block : backgrounds) RemoveBackgroundBlock(block);
}

Block* TerrainGenerator::GetCharacterBlock() const {
    if (!m_Character) return nullptr;
    const float x = RunnerX();
    for (const auto& [key, ref] : m_Blocks) {
        Block* block = ref.Get();
        // The right edge belongs to the next piece: at x 20, a piece from 10 to 20 does not match
        // and one from 20 to 30 does.
        if (block && key.x <= x && x < key.x + block->Width()) return block;
    }
    return nullptr;
}

void TerrainGenerator::Reset() {
    m_Reset = true;
    // Must come before the maps are cleared: they are the only list of placed copies, and clearing
    // them destroys no object.
    RemoveAll();
    m_CurrentX = 0;
    m_LastBlock = nullptr;
    m_LastBackgroundBlock = nullptr;
    for (BackgroundLayer& layer : m_BackgroundLayers) layer.Reset();
    m_FathestBackgroundX = 0;
    m_Blocks.clear();
    m_BackgroundBlocks.clear();
    m_RefusedBlockPositions.clear();
    m_RefusedBackgroundPositions.clear();
    // With the counters at 0, the next Generate begins again with the start section.
    m_GeneratedStartBlocksCount = 0;
    m_GeneratedMiddleBlocksCount = 0;
    m_GeneratedEndBlocksCount = 0;
    m_Reset = false;
}

}  // namespace Tolvane::TerrainGeneration
