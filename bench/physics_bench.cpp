// What the physics service costs over bare Box2D: one runner-sized world stepped through our layer (with
// teleports, pose write-back and message delivery) and the same world as a plain b2World, in one run.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "allocation_counter.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/physics/physics_2d.hpp"


namespace {

using platform::BodyType2D;
using platform::GameObject;
using platform::Vector2;

// The world both versions build.
constexpr int kGroundPieces = 50;
// Pieces are spaced by their own width, so they form one floor without gaps from x = 0 to 50 * 4 =
// 200.
constexpr float kPieceWidth = 4;
constexpr int kCoins = 20;
constexpr int kSaws = 10;
constexpr int kLinks = 11;
constexpr float kRunSpeed = 8;
// 190, ten units short of the floor's end, so the runner is sent back while there is still ground
// beneath it. A lap is 188 units at 8 / 60 a step, about 1410 steps.
constexpr float kLapEnd = kGroundPieces * kPieceWidth - 10;
constexpr float kStart = 2;
constexpr float kDt = 1.0f / 60.0f;
// Must stay a multiple of kChunk: the chunk loop runs whole chunks, while the per-step figures
// divide by kSteps.
constexpr int kSteps = 10000;
constexpr int kChunk = 1000;

// The centre lies half a unit down, so a piece one unit high has its top at y = 0. Piece 0 is
// centred on x = 2, which is also kStart.
Vector2 GroundCentre(int i) { return {kPieceWidth * (static_cast<float>(i) + 0.5f), -0.5f}; }
// The last coin is at x = 10 + 9 * 19 = 181, before kLapEnd, and the coins hang at a height the
// standing runner passes through.
Vector2 CoinCentre(int i) { return {10 + 9 * static_cast<float>(i), 1}; }
// A saw's lowest point is 4 - 0.6 = 3.4, well above the runner's head at about 1.6: saws cost the
// solver a moving body but do not block the run.
Vector2 SawCentre(int i) { return {15 + 18 * static_cast<float>(i), 4}; }
Vector2 LinkCentre(int i) { return {100 + 0.6f * static_cast<float>(i), 8}; }

// Shared by both probes and raised by the layer's world alone. The benchmark sets it to zero after
// the warm-up, so that the settling steps are not counted.
long long g_messages = 0;

// Enter and stay add the number of contacts instead of one, which also makes the handler read the
// collision it is given. A stay with two contacts adds 2, so messages_per_step is weighted by
// contacts.
struct RunnerProbe : platform::Component {
    void OnCollisionEnter2D(const platform::Collision2D& c) override { g_messages += static_cast<long long>(c.ContactCount()); }
    void OnCollisionStay2D(const platform::Collision2D& c) override { g_messages += static_cast<long long>(c.ContactCount()); }
    void OnCollisionExit2D(const platform::Collision2D&) override { ++g_messages; }
    void OnTriggerEnter2D(platform::Collider2D&) override { ++g_messages; }
};

struct CoinProbe : platform::Component {
    void OnTriggerEnter2D(platform::Collider2D&) override { ++g_messages; }
};

// The world as game code would build it, from objects and components. Sizes, places and order of
// creation mirror BareWorld, and a change to one must be made in the other or the ratio compares
// different work.
class LayerWorld {
public:
    LayerWorld() : m_engine(platform::Clock::Fixed(kDt)) {
        // The settings are static, so what an earlier benchmark in this process left behind is
        // cleared before the service is made.
        platform::Physics2D::ResetSettings();
        m_physics = &m_engine.AddService(std::make_unique<platform::Physics2DService>());
        platform::Scene& scene = m_engine.GetScene();
        scene.BeginBatch();
        for (int i = 0; i < kGroundPieces; ++i) {
            GameObject* o = scene.CreateObject("Ground");
            o->transform().SetPosition(GroundCentre(i));
            o->AddComponent<platform::BoxCollider2D>()->SetSize({kPieceWidth, 1});
        }
        for (int i = 0; i < kCoins; ++i) {
            GameObject* o = scene.CreateObject("Coin");
            o->transform().SetPosition(CoinCentre(i));
            auto* box = o->AddComponent<platform::BoxCollider2D>();
            box->SetSize({0.5f, 0.5f});
            box->SetTrigger(true);
            o->AddComponent<CoinProbe>();
        }
        for (int i = 0; i < kSaws; ++i) {
            GameObject* o = scene.CreateObject("Saw");
            o->transform().SetPosition(SawCentre(i));
            auto* rb = o->AddComponent<platform::Rigidbody2D>();
            rb->SetBodyType(BodyType2D::Kinematic);
            // Degrees a second here, radians in Box2D: 180 matches the b2_pi given to the bare
            // saws, half a turn a second.
            rb->SetAngularVelocity(180);
            o->AddComponent<platform::CircleCollider2D>()->SetRadius(0.6f);
        }
        platform::Rigidbody2D* previous = nullptr;
        for (int i = 0; i < kLinks; ++i) {
            GameObject* o = scene.CreateObject("Link");
            o->transform().SetPosition(LinkCentre(i));
            auto* rb = o->AddComponent<platform::Rigidbody2D>();
            o->AddComponent<platform::BoxCollider2D>()->SetSize({0.6f, 0.2f});
            // The first link passes null, as it has no predecessor; its counterpart in BareWorld
            // is welded to a static body without a shape. Each later link is joined to the one
            // before it.
            o->AddComponent<platform::FixedJoint2D>()->SetConnectedBody(previous);
            previous = rb;
        }
        m_runner = scene.CreateObject("Runner");
        m_runner->transform().SetPosition({kStart, 0.81f});
        m_body = m_runner->AddComponent<platform::Rigidbody2D>();
        m_body->SetFreezeRotation(true);
        m_runner->AddComponent<platform::BoxCollider2D>()->SetSize({0.8f, 1.6f});
        m_runner->AddComponent<RunnerProbe>();
        scene.EndBatch();
    }

    void Step() {
        // Only the horizontal speed is forced, against friction and bumps; the vertical speed is
        // read back so that gravity and landing still act.
        m_body->SetVelocity({kRunSpeed, m_body->Velocity().y});
        // Game code sends the runner back to the start: the teleport path.
        if (const auto p = m_runner->transform().Position(); p.x > kLapEnd) {
            m_runner->transform().SetPosition({kStart, p.y});
            ++laps;
        }
        // The clock is advanced by hand and the physics service called directly, instead of
        // running a whole engine frame, so the rest of the frame stays out of the timing.
        m_engine.GetClock().BeginFrame();
        m_physics->Simulate();
    }

    std::int64_t Steps() const { return m_physics->StepCount(); }
    int laps = 0;

private:
    platform::Engine m_engine;
    platform::Physics2DService* m_physics = nullptr;
    GameObject* m_runner = nullptr;
    platform::Rigidbody2D* m_body = nullptr;
};

// The floor of the comparison: the same bodies, shapes and control, with no components, listeners
// or pose write-back.
class BareWorld {
public:
    BareWorld() : m_world({0, -9.81f}) {
        b2FixtureDef fd;
        fd.friction = 0.4f;
        fd.density = 1;
        // One fixture definition serves all the bodies, so shape and sensor flag are set anew on
        // each call. Box2D clones the shape in CreateFixture, which is why the shapes can be
        // locals of this constructor.
        auto add = [&](b2BodyType type, Vector2 at, const b2Shape& shape, bool sensor) {
            b2BodyDef def;
            def.type = type;
            def.position.Set(at.x, at.y);
            def.angularDamping = 0.05f;
            b2Body* body = m_world.CreateBody(&def);
            fd.shape = &shape;
            fd.isSensor = sensor;
            body->CreateFixture(&fd);
            return body;
        };
        b2PolygonShape ground;
        // SetAsBox takes half extents, so these numbers are half of those LayerWorld passes to
        // SetSize: 4 by 1 becomes 2 and 0.5.
        ground.SetAsBox(kPieceWidth / 2, 0.5f);
        for (int i = 0; i < kGroundPieces; ++i) add(b2_staticBody, GroundCentre(i), ground, false);
        b2PolygonShape coin;
        coin.SetAsBox(0.25f, 0.25f);
        for (int i = 0; i < kCoins; ++i) add(b2_staticBody, CoinCentre(i), coin, true);
        b2CircleShape saw;
        saw.m_radius = 0.6f;
        for (int i = 0; i < kSaws; ++i) add(b2_kinematicBody, SawCentre(i), saw, false)->SetAngularVelocity(b2_pi);
        b2PolygonShape link;
        link.SetAsBox(0.3f, 0.1f);
        b2BodyDef groundDef;
        b2Body* previous = m_world.CreateBody(&groundDef);
        for (int i = 0; i < kLinks; ++i) {
            b2Body* body = add(b2_dynamicBody, LinkCentre(i), link, false);
            b2WeldJointDef weld;
            // The anchor and relative angle are taken from the bodies' present poses, so a link
            // must stand in its place before it is welded.
            weld.Initialize(body, previous, body->GetPosition());
            m_world.CreateJoint(&weld);
            previous = body;
        }
        b2PolygonShape runner;
        runner.SetAsBox(0.4f, 0.8f);
        m_runner = add(b2_dynamicBody, {kStart, 0.81f}, runner, false);
        m_runner->SetFixedRotation(true);
    }

    void Step() {
        m_runner->SetLinearVelocity({kRunSpeed, m_runner->GetLinearVelocity().y});
        if (const b2Vec2 p = m_runner->GetPosition(); p.x > kLapEnd) {
            m_runner->SetTransform({kStart, p.y}, 0);
            ++laps;
        }
        m_world.Step(kDt, 8, 3);
    }

    int laps = 0;

private:
    b2World m_world;
    b2Body* m_runner = nullptr;
};

// A template calls each world's Step directly, without a virtual call. The clock is read once
// around the whole batch, so its cost is spread over all the steps.
template <class W>
double TimeSteps(W& world, int steps) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) world.Step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PhysicsLayerOverBareBox2D(benchmark::State& state) {
    platform::RegisterPhysicsTypes();
    for (auto _ : state) {
        LayerWorld layer;
        BareWorld bare;
        // Event buffers and contact records grow to their working size first.
        TimeSteps(layer, 120);
        TimeSteps(bare, 120);
        g_messages = 0;
        layer.laps = bare.laps = 0;
        double layerSeconds = 0, bareSeconds = 0;
        long long allocations = 0;
        // Interleaved, so that a change of clock speed during the run weighs on both alike.
        for (int done = 0; done < kSteps; done += kChunk) {
            // Read around the layer's chunk alone, so allocations made by the bare world do not
            // enter allocs_per_step.
            const long long before = g_allocations.load();
            layerSeconds += TimeSteps(layer, kChunk);
            allocations += g_allocations.load() - before;
            bareSeconds += TimeSteps(bare, kChunk);
        }
        // Manual time leaves building and warming up the worlds out of the reported time, which is
        // the sum of both worlds; the comparison itself is in the counters.
        state.SetIterationTime(layerSeconds + bareSeconds);
        state.counters["layer_us_per_step"] = 1e6 * layerSeconds / kSteps;
        state.counters["bare_us_per_step"] = 1e6 * bareSeconds / kSteps;
        state.counters["ratio"] = layerSeconds / bareSeconds;
        state.counters["allocs_per_step"] = static_cast<double>(allocations) / kSteps;
        state.counters["messages_per_step"] = static_cast<double>(g_messages) / kSteps;
        // The two worlds must be doing the same work for the ratio to mean anything.
        state.counters["layer_laps"] = layer.laps;
        state.counters["bare_laps"] = bare.laps;
        benchmark::DoNotOptimize(layer.Steps());
    }
}
BENCHMARK(BM_PhysicsLayerOverBareBox2D)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The runner's ground check: three short rays straight down from the middle height of its collider, at its
// left edge, centre and right edge, against the ground layer only. The rays start inside the runner's own
// box, which is on another layer, so the mask has to keep it out.
constexpr float kRunnerHalfWidth = 0.4f;
constexpr float kRunnerHalfHeight = 0.8f;
// From the collider's middle, 0.8 above the feet, the ray reaches 0.05 below them, enough to
// bridge a small resting gap but not to find ground while well in the air.
constexpr float kGroundRay = 0.85f;
constexpr int kRayRounds = 200000;

class GroundCheckWorld {
public:
    GroundCheckWorld() : m_engine(platform::Clock::Fixed(kDt)) {
        // Layers must be defined before the NameToLayer and GetMask calls below look their names
        // up.
        platform::Layers::Define({"Default", "Ground", "Player"});
        platform::Physics2D::ResetSettings();
        m_physics = &m_engine.AddService(std::make_unique<platform::Physics2DService>());
        platform::Scene& scene = m_engine.GetScene();
        scene.BeginBatch();
        const int ground = platform::Layers::NameToLayer("Ground");
        for (int i = 0; i < kGroundPieces; ++i) {
            GameObject* o = scene.CreateObject("Ground");
            o->SetLayer(ground);
            o->transform().SetPosition(GroundCentre(i));
            o->AddComponent<platform::BoxCollider2D>()->SetSize({kPieceWidth, 1});
        }
        m_runner = scene.CreateObject("Runner");
        m_runner->SetLayer(platform::Layers::NameToLayer("Player"));
        // Starts 0.01 above the floor, so the shapes do not overlap at first; the thirty steps
        // below, half a second, are ample for that drop.
        m_runner->transform().SetPosition({kStart, kRunnerHalfHeight + 0.01f});
        auto* body = m_runner->AddComponent<platform::Rigidbody2D>();
        body->SetFreezeRotation(true);
        m_runner->AddComponent<platform::BoxCollider2D>()->SetSize({2 * kRunnerHalfWidth, 2 * kRunnerHalfHeight});
        scene.EndBatch();
        // Let it settle onto the ground, as it stands during a run.
        for (int i = 0; i < 30; ++i) {
            m_engine.GetClock().BeginFrame();
            m_physics->Simulate();
        }
        mask = platform::Layers::GetMask({"Ground"});
    }

    /// The three rays of one frame; how many found ground.
    int Cast() {
        // At the start the rays fall at x = 1.6, 2 and 2.4, all within the first piece, which
        // spans 0 to 4.
        const auto centre = m_runner->transform().Position();
        int found = 0;
        for (const float dx : {-kRunnerHalfWidth, 0.0f, kRunnerHalfWidth}) {
            const platform::RaycastHit2D hit =
                platform::Physics2D::Raycast({centre.x + dx, centre.y}, {0, -1}, kGroundRay, mask);
            found += hit ? 1 : 0;
            benchmark::DoNotOptimize(hit.distance);
        }
        return found;
    }

    // Filled at the end of the constructor and passed to each ray by Cast.
    std::uint32_t mask = 0;

private:
    platform::Engine m_engine;
    platform::Physics2DService* m_physics = nullptr;
    GameObject* m_runner = nullptr;
};

// The world is not stepped while the rays are timed, so all rounds cast from the same place and
// the time holds queries alone. A thousand untimed rounds come first, to keep first-use costs out
// of the time and the allocation count.
void BM_GroundCheckRays(benchmark::State& state) {
    platform::RegisterPhysicsTypes();
    for (auto _ : state) {
        GroundCheckWorld world;
        for (int i = 0; i < 1000; ++i) world.Cast();
        long long hits = 0;
        const long long before = g_allocations.load();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRayRounds; ++i) hits += world.Cast();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long long allocations = g_allocations.load() - before;
        // The 3 is the number of offsets in Cast and must change with it; 200000 rounds make
        // 600000 rays. With each ray finding ground, hits_per_ray is exactly 1.
        constexpr double rays = 3.0 * kRayRounds;
        state.SetIterationTime(seconds);
        state.counters["ns_per_ray"] = 1e9 * seconds / rays;
        state.counters["allocs_per_ray"] = static_cast<double>(allocations) / rays;
        // Every ray must reach the ground, or the timing is of something else.
        state.counters["hits_per_ray"] = static_cast<double>(hits) / rays;
    }
}
// Each repetition builds a fresh world and times one long iteration; five of them let the library
// report the spread between runs.
BENCHMARK(BM_GroundCheckRays)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
