/*
 * Plays a runner over a row of terrain pieces in a headless engine and reports how the attempt
 * ended. Build loads the scene, switches off what could disturb the runner, places the pieces and
 * lets their hazards move, then sets the runner at the first left edge and starts the game. Run
 * keeps that world for as long as pieces and speed stay the same, and forks a child for each
 * attempt. The child steps frames in Play and sends its result back through a pipe, so the
 * parent's world stays at its starting state. Distances in results and presses count from the
 * first piece's left edge, not from the scene's origin.
 */
#include "game/piece_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "audio/audio_manager.hpp"
#include "characters/character.hpp"
#include "characters/ground_check.hpp"
#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/platform_types.hpp"
#include "platform/app/services.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"
#include "terrain/block.hpp"
#include "terrain/terrain_generator.hpp"

namespace Tolvane {
namespace {

using TerrainGeneration::Block;
using TerrainGeneration::TerrainGenerationSettings;
using TerrainGeneration::TerrainGenerator;

/// Where the first piece goes: clear of the runner's hold at x 0.1.
constexpr float kOriginX = 10;
/// The ground at a piece's left edge is looked for from this high.
constexpr float kProbeHeight = 100;
constexpr const char* kJumpButton = "Jump";
/// How far ahead of the runner pieces are placed when the scene has no generator to say.
constexpr float kDefaultGenerateRange = 100;

/// The settings the check reads the pieces from.
TerrainGenerationSettings* FindSettings(platform::ContentLoader& loader, const PieceWorld& world) {
    // A given path wins over the scene's generator. The cast also yields null for an asset of
    // another type, so that case ends in the same error.
    if (!world.settingsPath.empty()) {
        auto* settings = dynamic_cast<TerrainGenerationSettings*>(loader.LoadAsset(world.settingsPath));
        if (!settings) throw std::runtime_error(world.settingsPath + " is not a terrain settings asset");
        return settings;
    }
    // The generator is reached through its singleton, so the scene must be loaded before this is
    // called.
    TerrainGenerator* generator = TerrainGenerator::Singleton();
    if (!generator || !generator->Settings())
        throw std::runtime_error(world.scenePath + " has no terrain generator with settings (name them with --settings)");
    return generator->Settings();
}

// Build compares roots because its switching-off loop looks at parentless objects only. A runner
// nested under another object is kept by keeping the top of its tree.
platform::GameObject& RootOf(platform::GameObject& object) {
    platform::Transform* t = &object.transform();
    while (t->Parent()) t = t->Parent();
    return t->gameObject();
}

/// Sets a described float field by name, as scene data would.
void SetFloatField(platform::Component& component, const char* name, float value) {
    // The lookup goes by the component's registered type, so a type missing from the registry and
    // a misspelt field name end in the same exception.
    const platform::TypeInfo* info = platform::TypeRegistry::Global().FindFor(component);
    const platform::FieldInfo* field = info ? info->FindField(name) : nullptr;
    if (!field) throw std::runtime_error(std::string("the main character has no field ") + name);
    // The reader's signature asks for a resolver, but a plain number refers to no other object, so
    // this one answers null.
    struct NoReferences final : platform::ReferenceResolver {
        platform::Object* Resolve(const std::string&) override { return nullptr; }
    } resolver;
    // The dynamic_cast to void* gives the start of the most derived object, which the offset is
    // added to. The Component pointer itself may point inside the object when there are several
    // bases.
    field->ops->read(static_cast<char*>(dynamic_cast<void*>(&component)) + field->offset, platform::Json(value), resolver);
}

/// A headless engine with the services of a run, its frames of the check's fixed length.
std::unique_ptr<platform::Engine> MakeEngine() {
    platform::RegisterPlatformTypes();
    RegisterGameTypes();
    auto engine = std::make_unique<platform::Engine>(platform::Clock::Fixed(PieceRunner::kFrameTime));
    platform::RunOptions options;
    options.headless = true;
    std::ostringstream err;
    // A true result means failure here, and the text gathered in err explains it.
    if (platform::AddStandardServices(*engine, options, err))
        throw std::runtime_error("the engine's services did not start: " + err.str());
    return engine;
}

}  // namespace

// Owns everything a built run needs. Members are destroyed in reverse order, so the loader goes
// before the engine whose scene it was given; the destructor body shuts the engine down while both
// still exist.
struct PieceRunner::World {
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::ContentLoader> loader;
    Characters::Character* runner = nullptr;
    float width = 0;  // of all the pieces

    ~World() {
        // A run can end on the frame of a press, so the button is let go before the engine stops.
        platform::Input::ReleaseVirtualButton(kJumpButton);
        if (engine) engine->Shutdown();
    }
    float X() const { return runner->transform().Position().x - kOriginX; }
};

std::vector<std::string> MiddlePieces(const PieceWorld& world) {
    const std::unique_ptr<platform::Engine> engine = MakeEngine();
    platform::ContentLoader loader(engine->GetScene(), platform::ContentLoader::AssetRootOf(world.scenePath));
    loader.LoadScene(world.scenePath);
    std::vector<std::string> files;
    // Empty slots in the settings are skipped, so positions in the result can differ from those in
    // the settings. The file names are copied out before the engine shuts down.
    for (const auto& block : FindSettings(loader, world)->MiddleBlocks())
        if (block) files.push_back(block->TemplateFile());
    engine->Shutdown();
    return files;
}

PieceRunner::PieceRunner(PieceWorld world) : m_world(std::move(world)) {}

PieceRunner::~PieceRunner() = default;

// Leaves the world at the moment the run starts, with no frame of the run itself played. It also
// sets m_airTime, which is why the air time is known only after a build.
std::unique_ptr<PieceRunner::World> PieceRunner::Build(const std::vector<std::string>& pieces, float speed) {
    if (pieces.empty()) throw std::logic_error("a run needs a piece");
    auto world = std::make_unique<World>();
    // Script and seed are reset before anything loads, so that each build draws the same random
    // numbers and equal presses can give equal results.
    platform::Random::ClearScript();
    platform::Random::Seed(1);
    world->engine = MakeEngine();
    world->loader = std::make_unique<platform::ContentLoader>(world->engine->GetScene(),
                                                              platform::ContentLoader::AssetRootOf(m_world.scenePath));
    world->loader->LoadScene(m_world.scenePath);
    GameManager* game = GameManager::Singleton();
    Characters::Character* runner = game ? game->MainCharacter() : nullptr;
    if (!runner) throw std::runtime_error(m_world.scenePath + " has no game controller with a main character");
    world->runner = runner;

    // Only the runner, the controller, the sound and the camera stay: the scene's own ground, scenery,
    // generator and second character would change what the runner meets.
    std::vector<platform::GameObject*> keep{&RootOf(game->gameObject()), &RootOf(runner->gameObject())};
    if (platform::Camera* camera = platform::Camera::Main()) keep.push_back(&RootOf(camera->gameObject()));
    if (AudioManager* audio = AudioManager::Singleton()) keep.push_back(&RootOf(audio->gameObject()));
    const std::vector<platform::GameObject*> objects = world->engine->GetScene().AllObjects();
    for (platform::GameObject* o : objects) {
        // Templates are left alone because the pieces are instantiated from them. Children are
        // skipped, as their root decides for them.
        if (o->IsTemplate() || o->transform().Parent()) continue;
        if (std::find(keep.begin(), keep.end(), o) == keep.end()) o->SetActive(false);
    }

    // Each piece is placed as the generator would place it: once the runner is within the generate
    // range of its left edge, so its hazards have moved for as long as in a run when the runner arrives.
    const TerrainGenerator* generator = TerrainGenerator::Singleton();
    // A negative range counts as 0, which leaves one lead frame.
    const float range = generator ? std::max(generator->GenerateRange(), 0.0f) : kDefaultGenerateRange;
    std::vector<std::pair<platform::GameObject*, float>> placements;
    float x = kOriginX;
    for (const std::string& file : pieces) {
        platform::GameObject* prefab = world->loader->LoadTemplate(file);
        const Block* block = prefab ? prefab->GetComponent<Block>() : nullptr;
        if (!block) throw std::runtime_error(file + " is not a terrain piece");
        placements.emplace_back(prefab, x);
        // Pieces touch edge to edge. With widths 20 and 30 they start at x 10 and 30, and the
        // total width comes to 50.
        x += block->Width();
    }
    world->width = x - kOriginX;

    SetFloatField(*runner, "m_RunSpeed", speed);
    SetFloatField(*runner, "m_MaxRunSpeed", speed);
    // The runner waits out of the way (its run has not started) while the world moves on.
    const platform::Vector3 park{kOriginX - 5, kProbeHeight, 0};
    // The time the runner would need to cross the range, in frames: range 100 at speed 5 takes 20
    // seconds, or 1200 frames. At least one frame is run, even for range 0.
    const int leadFrames = std::max(1, static_cast<int>(std::lround(range / speed / kFrameTime)));
    std::size_t placed = 0;
    for (int frame = 0; frame < leadFrames; ++frame) {
        // This is where the runner would be if it were approaching, while the real one stays
        // parked. With range 100 and speed 5 it starts at -90, so a piece at x 10 is placed on
        // frame 0 and one at x 30 about 240 frames later.
        const float runnerX = kOriginX - range + speed * kFrameTime * static_cast<float>(frame);
        for (; placed < placements.size() && placements[placed].second - range <= runnerX; ++placed)
            platform::Instantiate(*placements[placed].first, {placements[placed].second, 0, 0}, 0);
        // Position and speed are reset before every frame, as gravity would otherwise make the
        // parked runner fall.
        runner->transform().SetPosition(park);
        runner->Rigidbody2D()->SetVelocity({0, 0});
        world->engine->RunFrame();
    }
    // Play places no pieces, so those still beyond the range must be put in now.
    for (; placed < placements.size(); ++placed)
        platform::Instantiate(*placements[placed].first, {placements[placed].second, 0, 0}, 0);
    const std::uint32_t ground = platform::Layers::GetMask({Utilities::GroundCheck::GROUND_LAYER_NAME});
    // The ray starts half a unit inside the piece, not on its edge, and reaches from y 100 down to
    // -100. The mask keeps it from stopping at hazards on other layers.
    const platform::RaycastHit2D hit =
        platform::Physics2D::Raycast({kOriginX + 0.5f, kProbeHeight}, platform::Vector2::Down(), kProbeHeight * 2, ground);
    const float gravity = std::fabs(platform::Physics2D::Gravity().y) * runner->Rigidbody2D()->GravityScale();
    // Time up and down again for a take-off speed v is 2v/g: strength 10 under gravity 20 gives 1
    // second. Without gravity the result is 0, which avoids a division by zero.
    m_airTime = gravity > 0 ? 2 * runner->JumpStrength() / gravity : 0;
    if (!hit) throw std::runtime_error(pieces.front() + " has no ground at its left edge");
    const platform::Vector3 at = runner->transform().Position();
    // Distances from the transform's position to the collider's lower and left sides, since the
    // position need not be the collider's centre. They put the collider 0.05 right of the edge and
    // 0.02 above the ground, clear of overlap.
    const float feet = at.y - runner->Collider2D()->Bounds().min.y;
    const float halfWidth = at.x - runner->Collider2D()->Bounds().min.x;
    runner->transform().SetPosition({kOriginX + halfWidth + 0.05f, hit.point.y + feet + 0.02f, 0});
    runner->Rigidbody2D()->SetVelocity({speed, 0});
    game->setZibboIsMoving(false);
    // Comes last, so that the lead frames are not part of the run.
    game->StartGame();
    return world;
}

PieceRunResult PieceRunner::Run(const PieceRunSetup& setup, const std::vector<float>& presses) {
    ++m_runs;
    // clearX is not compared because only Play reads it; a search can change it without paying for
    // a rebuild.
    if (!m_built || m_builtPieces != setup.pieces || m_builtSpeed != setup.speed) {
        // The old world is destroyed before the new one is made, since both would use the same
        // singletons. If Build throws, m_built stays empty and the next call builds again.
        m_built.reset();
        m_built = Build(setup.pieces, setup.speed);
        m_builtPieces = setup.pieces;
        m_builtSpeed = setup.speed;
    }
    // The run plays in a copy of this process made by fork: the copy starts from exactly the state
    // a fresh load would reach, so the built world serves every run unchanged.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for a run");
    // Output still buffered would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("cannot start a process for a run");
    }
    if (pid == 0) {
        close(fds[0]);
        PieceRunResult result = Play(*m_built, setup, presses);
        // The result can cross as raw bytes because it holds only an enum, a float and an int,
        // with no pointers, and both ends run the same program.
        const bool written = write(fds[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        // Unlike exit, _exit runs no exit handlers or static destructors, so the child does not
        // tear down what it inherited.
        _exit(written ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies early makes the read return short
    // instead of blocking forever.
    close(fds[1]);
    PieceRunResult result;
    const bool read = ::read(fds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(fds[0]);
    int status = 0;
    // The child is waited for even after a failed read, so it does not linger as a zombie.
    waitpid(pid, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("a run's process failed");
    return result;
}

PieceRunResult PieceRunner::Play(World& built, const PieceRunSetup& setup, const std::vector<float>& presses) {
    World* world = &built;
    Characters::Character& runner = *world->runner;
    // Twice the time the width needs, plus two seconds: width 50 at speed 5 allows roughly 1320
    // frames.
    const int limit = static_cast<int>(world->width / setup.speed / kFrameTime) * 2 + 120;
    constexpr int kStuckFrames = 30;
    std::size_t next = 0;
    bool held = false;
    bool airborneSincePress = false;
    float stuckFrom = world->X();
    int stuckFrame = 0;
    PieceRunResult result;
    for (int frame = 0; frame < limit; ++frame) {
        const float x = world->X();
        // A press lasts one frame. If the next place is reached during the release, that press
        // waits a frame, so two presses are at least two frames apart.
        if (held) {
            platform::Input::ReleaseVirtualButton(kJumpButton);
            held = false;
        } else if (next < presses.size() && x >= presses[next]) {
            platform::Input::PressVirtualButton(kJumpButton);
            held = true;
            airborneSincePress = false;
            ++next;
        }
        world->engine->RunFrame();
        result.frames = frame + 1;
        result.x = world->X();
        // Death is tested before the far edge, so dying on the crossing frame counts as Died.
        if (runner.IsDead()) {
            result.end = PieceRunResult::End::Died;
            return result;
        }
        if (result.x >= world->width) {
            result.end = PieceRunResult::End::Passed;
            return result;
        }
        const bool grounded = runner.GroundCheck() && runner.GroundCheck()->IsGrounded();
        // On the frame of a press the runner may still touch the ground. Requiring it to have left
        // the ground since then keeps that from passing as a landing.
        if (!grounded) airborneSincePress = true;
        if (setup.clearX >= 0 && next == presses.size() && !presses.empty() && airborneSincePress && grounded &&
            result.x > setup.clearX) {
            result.end = PieceRunResult::End::Cleared;
            return result;
        }
        // The mark moves only after more than 0.05 of headway, so slow creeping adds up until it
        // counts. Without that, 30 frames end the run.
        if (result.x > stuckFrom + 0.05f) {
            stuckFrom = result.x;
            stuckFrame = frame;
        } else if (frame - stuckFrame >= kStuckFrames) {
            result.end = PieceRunResult::End::Stuck;
            return result;
        }
    }
    result.end = PieceRunResult::End::Stuck;
    return result;
}

float PieceRunner::Width(const std::vector<std::string>& pieces) {
    // Width's temporary world must not exist beside the cached one, so the cache is dropped and
    // the next Run rebuilds. Speed 1 does not affect the width, but it makes the lead long: 6000
    // frames for range 100.
    m_built.reset();
    return Build(pieces, 1)->width;
}

}  // namespace Tolvane
