// The particle emitter: emission, lifetimes, cycles, time, spaces, colours, drawing and scene data.
#include "platform/particles/particle_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"

namespace platform {
namespace {

// One step of the engine's fixed clock, for tests that call Simulate directly instead of running
// frames.
constexpr float kFrame = 1.0f / 60.0f;

int FramesFor(float seconds) { return static_cast<int>(std::ceil(seconds * 60.0f - 1e-3f)); }

/// Keeps every batch it is given.
class RecordingContext final : public RenderContext {
public:
    struct Batch {
        std::vector<VectorVertex> vertices;
        std::vector<int> indices;
        Affine2D localToWorld;
        Color tint;
    };

    explicit RecordingContext(const Camera& camera) : m_camera(&camera) {}

    void DrawTriangles(std::span<const VectorVertex> vertices, std::span<const int> indices,
                       const Affine2D& localToWorld, Color tint) override {
        // Spans do not own their data, so the contents are copied; the tests look at the batches
        // after Draw has returned.
        batches.push_back({{vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}, localToWorld, tint});
    }
    const Camera& ViewCamera() const override { return *m_camera; }
    float WorldUnitsPerPixel() const override { return unitsPerPixel; }

    std::vector<Batch> batches;
    // A hundred pixels to a world unit unless a test changes it; this is what the emitter can use
    // to judge how large a circle appears.
    float unitsPerPixel = 0.01f;

private:
    // Not owned. A context returned by value keeps pointing at the fixture's camera, which has to
    // outlive it.
    const Camera* m_camera;
};

struct NoReferences final : ReferenceResolver {
    // Throwing makes a field that unexpectedly asks for an object reference fail loudly instead of
    // reading as null.
    Object* Resolve(const std::string&) override { throw FieldError("no references in these tests"); }
};

RGBA8 Bytes(Color c) {
    auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void ExpectColorNear(RGBA8 actual, Color expected) {
    const RGBA8 e = Bytes(expected);
    // A difference of one byte step is allowed, since the emitter may round at another point of
    // its calculation than Bytes does.
    EXPECT_NEAR(actual.r, e.r, 1);
    EXPECT_NEAR(actual.g, e.g, 1);
    EXPECT_NEAR(actual.b, e.b, 1);
    EXPECT_NEAR(actual.a, e.a, 1);
}

class ParticleSystemTest : public ::testing::Test {
protected:
    // Runs once per suite before its first test. Suites derived from this fixture inherit it, so
    // the field tests find the particle types registered too.
    static void SetUpTestSuite() { RegisterParticleTypes(); }

    void SetUp() override {
        // The generator is global, so scripted numbers left by another test are dropped and the
        // seed is fixed; each test then draws a repeatable sequence.
        Random::ClearScript();
        Random::Seed(7);
    }
    void TearDown() override { Random::ClearScript(); }

    /// A system that does nothing by itself: no play on awake, no rate, motionless particles of one
    /// size and a long life, no colour change. `configure` runs before it wakes.
    ParticleSystem* MakeSystem(const std::function<void(ParticleSystem&)>& configure = {},
                               const std::string& name = "Emitter") {
        GameObject* object = scene.CreateObject(name);
        // The object is inactive while the component is added and configured, so play on awake,
        // bursts and the rest are in place when activation below wakes the system.
        object->SetActive(false);
        auto* ps = object->AddComponent<ParticleSystem>();
        ps->m_PlayOnAwake = false;
        ps->m_RateOverTime = 0;
        ps->m_StartLifetime = {10, 10};
        ps->m_StartSpeed = {0, 0};
        ps->m_StartSize = {0.2f, 0.2f};
        ps->m_Spread = 0;
        ps->m_ShapeRadius = 0;
        ps->m_ColorOverLifetime.clear();
        // Called after the neutral values are set, so a test overrides just what it is about.
        if (configure) configure(*ps);
        object->SetActive(true);
        return ps;
    }

    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine.RunFrame();
    }
    void RunSeconds(float seconds) { RunFrames(FramesFor(seconds)); }

    RecordingContext Draw(ParticleSystem& ps) {
        RecordingContext context(*camera);
        ps.Draw(context);
        return context;
    }

    Engine engine{Clock::Fixed(1.0 / 60)};
    // Taken from the engine, so the engine must be declared first; the camera below in turn needs
    // the scene.
    Scene& scene = engine.GetScene();
    Camera* camera = scene.CreateObject("Camera")->AddComponent<Camera>();
};

// ---- Emission

TEST_F(ParticleSystemTest, EmitGivesExactlyTheCountThePoolHolds) {
    struct Case {
        int pool;
        int requested;
        int expected;
    };
    // The result is the request limited by the pool, with negative numbers counting as zero: 40
    // into a pool of 30 gives 30, -3 gives 0, and a pool of -4 holds nothing.
    for (const Case c : {Case{1000, 1, 1}, Case{1000, 25, 25}, Case{1000, 0, 0}, Case{1000, -3, 0},
                         Case{30, 40, 30}, Case{0, 5, 0}, Case{-4, 5, 0}}) {
        SCOPED_TRACE("pool " + std::to_string(c.pool) + ", emit " + std::to_string(c.requested));
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) { p.m_MaxParticles = c.pool; });
        ps->Emit(c.requested);
        EXPECT_EQ(ps->ParticleCount(), c.expected);
        EXPECT_FALSE(ps->IsPlaying()) << "emitting by hand does not start the system";
        // Being alive follows from having particles, not from playing, so a hand-fed system is
        // alive while it is stopped.
        EXPECT_EQ(ps->IsAlive(), c.expected > 0);
    }
}

TEST_F(ParticleSystemTest, SecondEmitAddsToTheLiveParticles) {
    ParticleSystem* ps = MakeSystem();
    ps->Emit(25);
    // The frames in between age the first 25 by a twentieth of a second, far from their ten-second
    // life, so all of them still count towards the 35.
    RunFrames(3);
    ps->Emit(10);
    EXPECT_EQ(ps->ParticleCount(), 35);
}

TEST_F(ParticleSystemTest, HugePoolRequestIsCappedWithOneMessage) {
    auto sink = std::make_shared<MemoryLogSink>();
    auto previous = SetLogSink(sink);
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) { p.m_MaxParticles = 50'000'000; });
    // Both calls run into the limit, the first by ten particles and the second with the pool
    // already full, yet only one message may result.
    ps->Emit(ParticleSystem::kParticleLimit + 10);
    ps->Emit(1);
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would leave the replaced sink behind.
    SetLogSink(previous);
    EXPECT_EQ(ps->ParticleCount(), ParticleSystem::kParticleLimit);
    ASSERT_EQ(sink->Lines().size(), 1u);
    EXPECT_NE(sink->Lines()[0].find("m_MaxParticles"), std::string::npos) << sink->Lines()[0];
}

TEST_F(ParticleSystemTest, LifetimeRemovesParticlesWhenItRunsOut) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) { p.m_StartLifetime = {0.5f, 0.5f}; });
    ps->Emit(3);
    // Half a second is 30 frames. The checks sit at 29 and 31, so the result does not depend on
    // whether rounding ends the life exactly on frame 30.
    RunFrames(29);
    EXPECT_EQ(ps->ParticleCount(), 3);
    RunFrames(2);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, EachParticleKeepsItsOwnLifetimeAndTheSurvivorsKeepTheirOrder) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) { p.m_StartLifetime = {0.1f, 2.0f}; });
    // Per particle: lifetime, speed, size, angle.
    Random::Script({1.0, 0, 0.2, 0, 0.25, 0, 0.2, 0, 1.5, 0, 0.2, 0});
    // Three particles use up the twelve scripted numbers, four each, giving lifetimes of 1.0, 0.25
    // and 1.5. After half a second only the middle one has died, so 1.0 and 1.5 must remain in
    // that order.
    ps->Emit(3);
    RunSeconds(0.5f);
    ASSERT_EQ(ps->ParticleCount(), 2);
    EXPECT_FLOAT_EQ(ps->Particles()[0].lifetime, 1.0f);
    EXPECT_FLOAT_EQ(ps->Particles()[1].lifetime, 1.5f);
}

TEST_F(ParticleSystemTest, RateOverTimeGivesRateTimesSecondsCarryingFractions) {
    struct Case {
        float rate;
        float seconds;
        int expected;
    };
    // A slow rate emits less than one particle a frame: it only works if the fractions carry over.
    for (const Case c : {Case{10, 1, 10}, Case{50, 2, 100}, Case{90, 0.5f, 45}, Case{0.5f, 4, 2}}) {
        SCOPED_TRACE("rate " + std::to_string(c.rate));
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) {
            p.m_PlayOnAwake = true;
            p.m_RateOverTime = c.rate;
            // Lifetime and duration are far longer than the run, so no particle dies and no cycle
            // ends, and the count equals what was emitted.
            p.m_StartLifetime = {100, 100};
            p.m_Duration = 100;
        });
        RunSeconds(c.seconds);
        // At 0.5 a second each frame adds 1/120 of a particle, and four seconds add up to two. One
        // either way is allowed for a fraction that falls just short of, or just past, a whole
        // particle at the last frame.
        EXPECT_NEAR(ps->ParticleCount(), c.expected, 1);
    }
}

TEST_F(ParticleSystemTest, OneLongFrameSpreadsItsParticlesOverTheFrame) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_RateOverTime = 10;
        p.m_StartLifetime = {100, 100};
        p.m_StartSpeed = {1, 1};
        p.m_Duration = 100;
    });
    ps->Play();
    // Simulate takes the whole second as one step, which the fixed clock of the engine would not
    // do.
    ps->Simulate(1.0f);
    ASSERT_EQ(ps->ParticleCount(), 10);
    const auto particles = ps->Particles();
    // Ten a second puts the births 0.1 s apart, at 0.1, 0.2 and so on up to 1.0. By the end of the
    // step the first is 0.9 s old and the last has only just been born.
    EXPECT_NEAR(particles.front().age, 0.9f, 1e-3f);
    EXPECT_NEAR(particles.back().age, 0.0f, 1e-3f);
    for (std::size_t i = 1; i < particles.size(); ++i) {
        EXPECT_NEAR(particles[i - 1].age - particles[i].age, 0.1f, 1e-3f);
        // At a speed of 1 the distance covered equals the age, so a particle that had been moved
        // for the full step would show up here.
        EXPECT_NEAR(particles[i].position.y, particles[i].age, 1e-3f) << "moved for the part of the frame it lived";
    }
}

TEST_F(ParticleSystemTest, FastEmitterLeavesATrailInsteadOfClumpsAtEachFrame) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_RateOverTime = 100;
        p.m_Duration = 100;
    });
    ps->Play();
    // This first step at the origin gives the emitter a past position to trail from. Clearing then
    // removes the particles it made, so only those of the move are counted.
    ps->Simulate(kFrame);
    ps->Clear();
    ps->transform().SetPosition({1, 0, 0});
    ps->Simulate(0.1f);
    ASSERT_EQ(ps->ParticleCount(), 10);
    for (const Particle& p : ps->Particles()) {
        // Born where the emitter was at that moment of its move from 0 to 1.
        EXPECT_NEAR(p.position.x, 1.0f - p.age / 0.1f, 1e-3f);
    }
    EXPECT_LT(ps->Particles().front().position.x, 0.4f);
    EXPECT_GT(ps->Particles().back().position.x, 0.9f);
}

// A system that only lives out its particles (run dust, emitted a puff at a time) steps them without
// asking where the emitter is: they drift as they would beside a still twin, and playing afterwards
// trails from where the emitter now stands, not from where it was while drifting.
TEST_F(ParticleSystemTest, WorldParticlesDriftAloneWhileTheEmitterMovesAndPlayStartsTheTrailAfresh) {
    auto configure = [](ParticleSystem& p) {
        p.m_StartSpeed = {0.5f, 1.5f};
        p.m_Spread = 90;
        p.m_GravityModifier = -0.03f;
    };
    ParticleSystem* moved = MakeSystem(configure, "Moved");
    ParticleSystem* still = MakeSystem(configure, "Still");
    for (ParticleSystem* ps : {moved, still}) {
        // Seeding again before each emission hands both systems the same random draws, so their
        // four particles start out identical.
        Random::Seed(11);
        ps->Emit(4);
    }
    for (int frame = 1; frame <= 20; ++frame) {
        // The emitter is both moved and turned before each step; neither may reach particles that
        // are already in world space.
        moved->transform().SetPosition({0.7f * static_cast<float>(frame), 0.2f, 0});
        moved->transform().SetRotation(9.0f * static_cast<float>(frame));
        moved->Simulate(kFrame);
        still->Simulate(kFrame);
        ASSERT_EQ(moved->ParticleCount(), still->ParticleCount());
        for (int i = 0; i < moved->ParticleCount(); ++i) {
            const Particle& a = moved->Particles()[static_cast<std::size_t>(i)];
            const Particle& b = still->Particles()[static_cast<std::size_t>(i)];
            // Exact equality is intended. Both twins should go through the same arithmetic, so
            // even a tiny difference would mean that the emitter's pose had leaked in.
            ASSERT_TRUE(a.position.x == b.position.x && a.position.y == b.position.y && a.velocity.x == b.velocity.x &&
                        a.velocity.y == b.velocity.y && a.age == b.age)
                << "frame " << frame;
        }
    }
    // The new settings make births motionless, so each one's position afterwards shows where it
    // was born.
    moved->m_RateOverTime = 100;
    moved->m_Duration = 100;
    moved->m_StartSpeed = {0, 0};
    moved->m_GravityModifier = 0;
    moved->Play();
    moved->Simulate(0.1f);
    // The four drifting particles plus 100 a second for 0.1 s.
    ASSERT_EQ(moved->ParticleCount(), 14);
    // The new particles follow the four old ones. Twenty moves of 0.7 left the emitter at x = 14,
    // and all ten must lie there; a trail begun at an older position would spread them out.
    for (std::size_t i = 4; i < 14; ++i) EXPECT_FLOAT_EQ(moved->Particles()[i].position.x, 14) << i;
}

// ---- Bursts and cycles

TEST_F(ParticleSystemTest, BurstFiresOncePerLoopCycle) {
    for (const float at : {0.0f, 0.5f, 0.99f}) {
        SCOPED_TRACE("burst at " + std::to_string(at));
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) {
            p.m_PlayOnAwake = true;
            p.m_Duration = 1;
            p.m_Bursts = {{at, 7}};
        });
        // For a burst at 0.5 the three checks fall at 0.55, 1.45 and 1.55 s. Only the last lies
        // beyond the second firing at 1.5, so the count goes 7, 7, 14.
        RunSeconds(at + 0.05f);
        EXPECT_EQ(ps->ParticleCount(), 7);
        RunSeconds(0.9f);
        EXPECT_EQ(ps->ParticleCount(), 7) << "not again within the cycle";
        RunSeconds(0.1f);
        EXPECT_EQ(ps->ParticleCount(), 14) << "again in the next cycle";
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
    }
}

TEST_F(ParticleSystemTest, FrameLongerThanACycleFiresTheBurstOfEveryCyclePassed) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_Duration = 1;
        p.m_Bursts = {{0.5f, 3}};
    });
    ps->Play();
    // The step covers two whole cycles and a quarter of a third, passing the burst at 0.5 and at
    // 1.5 for 2 x 3 particles. The next half second passes 2.5 and adds three more.
    ps->Simulate(2.25f);
    EXPECT_EQ(ps->ParticleCount(), 6);
    EXPECT_NEAR(ps->CycleTime(), 0.25f, 1e-4f);
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 9);
}

TEST_F(ParticleSystemTest, BurstOnAFrameBoundaryFiresOnce) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_Duration = 1;
        p.m_Bursts = {{0.5f, 3}};
    });
    ps->Play();
    // Quarters are exact in binary floating point, so the second step ends precisely on the
    // burst's time. A step includes its start but not its end: the burst waits for the step from
    // 0.5 to 0.75, and the step after that does not repeat it.
    ps->Simulate(0.25f);
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 0) << "its time has been reached, not passed";
    ps->Simulate(0.25f);
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 3);
}

TEST_F(ParticleSystemTest, OneShotBurstWithZeroDurationFiresOnceAndEnds) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_PlayOnAwake = true;
        p.m_Looping = false;
        p.m_Duration = 0;
        p.m_Bursts = {{0, 30}};
        p.m_StartLifetime = {0.5f, 0.5f};
    });
    // With no duration the run begins and ends within this one frame, and the burst at time 0 must
    // still fire. The system has stopped playing but stays alive for the half second its particles
    // last.
    RunFrames(1);
    EXPECT_EQ(ps->ParticleCount(), 30);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    RunSeconds(1);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, NonLoopingStopsAfterItsDurationAndDiesWithItsLastParticle) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_PlayOnAwake = true;
        p.m_Looping = false;
        p.m_Duration = 1;
        p.m_RateOverTime = 20;
        p.m_StartLifetime = {0.5f, 0.5f};
    });
    // The checks at 0.9 and 1.1 s bracket the end of the one-second duration.
    RunSeconds(0.9f);
    EXPECT_TRUE(ps->IsPlaying());
    RunSeconds(0.2f);
    EXPECT_FALSE(ps->IsPlaying());
    ASSERT_TRUE(ps->IsAlive());
    const int left = ps->ParticleCount();
    EXPECT_GT(left, 0);
    // Particles live half a second, so five more frames take some of the oldest away; the count
    // can only fall if no births replace them.
    RunFrames(5);
    EXPECT_LT(ps->ParticleCount(), left) << "nothing new after the duration";
    RunSeconds(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    // Half a second at 20 a second gives about ten again, so neither the spent duration nor old
    // particles carry over.
    RunSeconds(0.5f);
    EXPECT_TRUE(ps->IsPlaying()) << "playing again starts a new run";
    EXPECT_NEAR(ps->ParticleCount(), 10, 1);
}

// A one-shot past its last burst skips its pose and its emission pass. A looping twin takes the full
// pass every frame; within the first cycle the two must agree to the bit, moving emitter and a burst
// in the middle (which trails from where the emitter was) included.
TEST_F(ParticleSystemTest, OneShotPastItsBurstsRunsOnAsTheFullPassWould) {
    struct Frame {
        std::vector<Particle> particles;
        float cycleTime;
        bool playing;
    };
    auto run = [&](bool looping) {
        // Both runs start from the same seed and must draw random numbers in the same order, or
        // the comparison of particles below could not hold.
        Random::Seed(99);
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) {
            p.m_Looping = looping;
            p.m_Duration = 0.5f;
            p.m_Bursts = {{0, 6}, {0.2f, 4}, {0.7f, 5}};  // the last is past the end: never fires
            p.m_StartLifetime = {0.25f, 0.45f};
            p.m_StartSpeed = {1.5f, 3};
            p.m_Spread = 180;
            p.m_ShapeRadius = 0.1f;
            p.m_GravityModifier = 0.3f;
        });
        ps->Play();
        std::vector<Frame> frames;
        // After 29 steps the time is about 0.483 s, still within the half-second cycle, so looping
        // has made no difference yet. The thirtieth step, taken after the loop, reaches the end.
        for (int i = 0; i < 29; ++i) {
            ps->transform().SetPosition({0.13f * static_cast<float>(i), 0.05f * static_cast<float>(i % 3), 0});
            ps->Simulate(kFrame);
            // The particles are copied for each frame, because the system goes on changing its
            // own.
            frames.push_back({{ps->Particles().begin(), ps->Particles().end()}, ps->CycleTime(), ps->IsPlaying()});
        }
        const int count = ps->ParticleCount();
        ps->Simulate(kFrame);  // the cycle's end: the one-shot stops, the loop starts again
        EXPECT_EQ(ps->IsPlaying(), looping);
        if (!looping) {
            // Fewer is fine, since particles may die during this step; more would mean a birth.
            EXPECT_LE(ps->ParticleCount(), count) << "nothing born at the end";
        }
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
        return frames;
    };
    const std::vector<Frame> full = run(true);
    const std::vector<Frame> shortcut = run(false);
    ASSERT_EQ(full.size(), shortcut.size());
    for (std::size_t f = 0; f < full.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        // Compared without a tolerance, as the shorter path has to give the very same floats.
        EXPECT_EQ(full[f].cycleTime, shortcut[f].cycleTime);
        EXPECT_TRUE(shortcut[f].playing);
        ASSERT_EQ(full[f].particles.size(), shortcut[f].particles.size());
        for (std::size_t i = 0; i < full[f].particles.size(); ++i) {
            EXPECT_EQ(full[f].particles[i].position, shortcut[f].particles[i].position);
            EXPECT_EQ(full[f].particles[i].velocity, shortcut[f].particles[i].velocity);
            EXPECT_EQ(full[f].particles[i].age, shortcut[f].particles[i].age);
        }
    }
    EXPECT_EQ(full.front().particles.size(), 6u);
    // Index 13 is the state after 14 steps, about 0.233 s. That is past the burst at 0.2 and
    // before the shortest lifetime of 0.25, so the six first particles and the four new ones are
    // all still there.
    EXPECT_GE(full[13].particles.size(), 10u) << "the middle burst fired";
}

TEST_F(ParticleSystemTest, StopLetsParticlesFinishAndClearRemovesThemAtOnce) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_PlayOnAwake = true;
        p.m_RateOverTime = 20;
        p.m_StartLifetime = {0.5f, 0.5f};
    });
    // Twenty births a second with half a second of life level out at 20 x 0.5 = 10 particles,
    // which is also what the count must return to after the clear.
    RunSeconds(1);
    EXPECT_NEAR(ps->ParticleCount(), 10, 1);

    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying()) << "clearing does not stop the emission";
    RunSeconds(1);
    EXPECT_NEAR(ps->ParticleCount(), 10, 1);

    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    const int live = ps->ParticleCount();
    RunFrames(1);
    // Not strictly less, since a single frame need not contain a death; it must only bring no
    // birth.
    EXPECT_LE(ps->ParticleCount(), live);
    // As long as a particle's whole life, so even one born just before the stop is gone by now.
    RunSeconds(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

// A system with nothing alive and nothing to emit is out of the frames; whatever gives it something to
// do brings it back, and it leaves again with its last particle.
TEST_F(ParticleSystemTest, AnIdleSystemLeavesTheFramesUntilItHasSomethingToDo) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) { p.m_StartLifetime = {0.5f, 0.5f}; });
    RunFrames(1);
    EXPECT_FALSE(ps->Updating()) << "made idle";
    ps->Emit(3);
    EXPECT_TRUE(ps->Updating());
    // Nothing is playing here, only three particles emitted by hand. The 0.6 s outlast their half
    // second, so the system has to age them, remove them and then drop out by itself.
    RunSeconds(0.6f);
    EXPECT_EQ(ps->ParticleCount(), 0) << "still aged while it had particles";
    EXPECT_FALSE(ps->Updating());
    // With no rate and no bursts set there is nothing to emit, yet playing alone is enough to
    // bring the system back into the frames.
    ps->Play();
    EXPECT_TRUE(ps->Updating());
    ps->Stop();
    EXPECT_FALSE(ps->Updating()) << "stopped with nothing alive";
    ps->m_RateOverTime = 20;
    ps->Play();
    RunSeconds(0.5f);
    // The system is still emitting and has live particles at this point, so switching off has to
    // end both before it can leave the frames.
    ps->gameObject().SetActive(false);
    EXPECT_FALSE(ps->Updating()) << "switched off, it ends";
    ps->m_PlayOnAwake = true;
    ps->gameObject().SetActive(true);
    EXPECT_TRUE(ps->Updating()) << "and starts again when it comes back";
    // Unlike the stop above, emptying the pool must not take a playing system out of the frames.
    ps->Clear();
    EXPECT_TRUE(ps->Updating()) << "cleared but still emitting";
}

// ---- Templates, copies, activation

TEST_F(ParticleSystemTest, PlayOnAwakeCopyStartsByItselfWhileTheTemplateNeverRuns) {
    for (const bool playOnAwake : {true, false}) {
        SCOPED_TRACE(playOnAwake ? "play on awake" : "no play on awake");
        // The template is given its settings directly, without MakeSystem; as it never runs, there
        // is no waking to hold back while it is configured.
        GameObject* t = scene.CreateObject("Dust", nullptr, /*asTemplate=*/true);
        auto* original = t->AddComponent<ParticleSystem>();
        original->m_PlayOnAwake = playOnAwake;
        original->m_RateOverTime = 20;
        original->m_StartSpeed = {0, 0};
        original->m_ShapeRadius = 0;
        original->m_Bursts = {{0.25f, 4}};
        original->m_ColorOverLifetime = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}};
        original->m_SimulationSpace = ParticleSpace::Local;
        original->m_Shape = ParticleShape::Square;
        original->m_StartLifetime = {0.2f, 3.0f};

        GameObject* copy = Instantiate(*t, {1, 2, 0}, 0);
        auto* ps = copy->GetComponent<ParticleSystem>();
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->IsPlaying(), playOnAwake);
        EXPECT_EQ(ps->m_Bursts, original->m_Bursts);
        EXPECT_EQ(ps->m_ColorOverLifetime, original->m_ColorOverLifetime);
        EXPECT_EQ(ps->m_SimulationSpace, ParticleSpace::Local);
        EXPECT_EQ(ps->m_Shape, ParticleShape::Square);
        EXPECT_EQ(ps->m_StartLifetime, original->m_StartLifetime);

        // Long enough to pass the burst at 0.25 s and several births at 20 a second, so the copy
        // that plays must hold particles while the other stays empty.
        RunSeconds(0.5f);
        EXPECT_EQ(ps->ParticleCount() > 0, playOnAwake);
        // The template shares the scene with its copy through all these frames and still may not
        // start or gain a particle.
        EXPECT_FALSE(original->IsPlaying());
        EXPECT_EQ(original->ParticleCount(), 0);
        scene.Destroy(copy);
        RunFrames(1);
    }
}

TEST_F(ParticleSystemTest, CopyIsBornAtItsOwnPlace) {
    GameObject* t = scene.CreateObject("Splash", nullptr, /*asTemplate=*/true);
    auto* original = t->AddComponent<ParticleSystem>();
    original->m_Bursts = {{0, 5}};
    original->m_StartSpeed = {0, 0};
    original->m_ShapeRadius = 0;
    // Instantiating from a component gives back the matching component of the copy, so no lookup
    // on the new object is needed.
    auto* ps = Instantiate(*original, {1, 2, 0}, 0);
    RunFrames(1);
    ASSERT_EQ(ps->ParticleCount(), 5);
    // Zero speed and zero radius leave births exactly on the emitter, which allows an exact
    // comparison. A copy that fired before it was placed would show the template's position
    // instead.
    for (const Particle& p : ps->Particles()) EXPECT_EQ(p.position, Vector2(1, 2));
}

TEST_F(ParticleSystemTest, DestroyWhenDoneRemovesAOneShotCopyAfterItsLastParticle) {
    GameObject* t = scene.CreateObject("Blood", nullptr, /*asTemplate=*/true);
    auto* original = t->AddComponent<ParticleSystem>();
    original->m_Looping = false;
    original->m_Duration = 0.1f;
    original->m_RateOverTime = 0;
    original->m_Bursts = {{0, 8}};
    original->m_StartLifetime = {0.3f, 0.3f};
    original->m_DestroyWhenDone = true;

    // A Ref turns empty when its object is destroyed, so it can be tested afterwards, where a
    // plain pointer would dangle.
    Ref<GameObject> copy = Instantiate(*t, {0, 0, 0}, 0);
    // At 0.2 s the 0.1 s run is over, but the particles live for 0.3 s, so the object must still
    // exist with all eight. By 0.5 s they are dead and the object goes with them.
    RunSeconds(0.2f);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetComponent<ParticleSystem>()->ParticleCount(), 8);
    RunSeconds(0.3f);
    EXPECT_FALSE(copy) << "gone once nothing is left to see";
    // Only the copy removes itself; the template has the same setting and must remain.
    ASSERT_EQ(scene.Templates().size(), 1u);
}

TEST_F(ParticleSystemTest, SwitchingOffEndsTheEffectAndSwitchingOnRestartsIt) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_PlayOnAwake = true;
        p.m_RateOverTime = 20;
    });
    RunSeconds(0.5f);
    ASSERT_GT(ps->ParticleCount(), 0);
    ps->gameObject().SetActive(false);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->gameObject().SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    // Reactivation starts a new run from zero rather than resuming at the half second reached
    // before.
    EXPECT_FLOAT_EQ(ps->CycleTime(), 0.0f);
}

// ---- Time

TEST_F(ParticleSystemTest, TimeScaleZeroFreezesUnlessTheSystemUsesUnscaledTime) {
    for (const bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled ? "unscaled" : "scaled");
        Time::SetTimeScale(1);
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) {
            p.m_PlayOnAwake = true;
            p.m_RateOverTime = 10;
            p.m_StartSpeed = {1, 1};
            p.m_GravityModifier = 1;
            p.m_UseUnscaledTime = unscaled;
        });
        // Emitted before any frame has run, so this particle comes first in the list. Its
        // ten-second life keeps it at index 0, where both snapshots below read it.
        ps->Emit(1);
        RunSeconds(0.5f);
        const int count = ps->ParticleCount();
        const Particle first = ps->Particles()[0];

        Time::SetTimeScale(0);
        // RunSeconds counts frames, so 60 of them run although scaled time stands still. The
        // unscaled system gains about ten particles and a full second of age, the scaled one
        // nothing.
        RunSeconds(1);
        const Particle after = ps->Particles()[0];
        if (unscaled) {
            EXPECT_NEAR(ps->ParticleCount(), count + 10, 1);
            EXPECT_NEAR(after.age, first.age + 1, 1e-3f);
        } else {
            EXPECT_EQ(ps->ParticleCount(), count);
            EXPECT_EQ(after.age, first.age);
            EXPECT_EQ(after.position, first.position);
            EXPECT_EQ(after.velocity, first.velocity);
            EXPECT_FLOAT_EQ(ps->CycleTime(), 0.5f);
        }
        // The time scale is global, so it is put back before the next case and later tests.
        Time::SetTimeScale(1);
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
    }
}

// ---- Motion

TEST_F(ParticleSystemTest, GravityPullsTowardsWorldDownByTheModifier) {
    for (const float modifier : {1.0f, 0.0f, -0.5f, 2.0f}) {
        SCOPED_TRACE("modifier " + std::to_string(modifier));
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) { p.m_GravityModifier = modifier; });
        ps->Emit(1);
        RunSeconds(1);
        // Distance fallen from rest in one second, half of g times the square of the time: -4.905
        // for a modifier of 1 and +2.4525 for -0.5.
        const float expected = -0.5f * 9.81f * modifier;
        // Three per cent leaves room for motion computed in 60 steps instead of by the exact
        // formula. The added constant keeps the tolerance above zero for a modifier of 0, where
        // the expected value is 0 itself.
        EXPECT_NEAR(ps->Particles()[0].position.y, expected, 0.03f * std::abs(expected) + 1e-4f);
        EXPECT_NEAR(ps->Particles()[0].position.x, 0.0f, 1e-4f);
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
    }
}

TEST_F(ParticleSystemTest, GravityOfATurnedLocalSystemStillPullsWorldDown) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_GravityModifier = 1;
        p.m_SimulationSpace = ParticleSpace::Local;
    });
    // Quarter turn and doubled scale both distort the emitter's own space. Gravity has to be
    // converted into that space with both undone, or the particle would fall sideways or twice as
    // far in the world.
    ps->transform().SetRotation(90);
    ps->transform().SetLocalScale({2, 2, 1});
    ps->Emit(1);
    RunSeconds(1);
    // Local particles store positions relative to the emitter, so the position is taken to world
    // space before it is compared with straight down.
    const Vector3 world = ps->transform().TransformPoint(Vector3(ps->Particles()[0].position));
    EXPECT_NEAR(world.x, 0.0f, 1e-3f);
    EXPECT_NEAR(world.y, -0.5f * 9.81f, 0.15f);
}

TEST_F(ParticleSystemTest, WorldParticlesStayBehindAndLocalOnesRideAlong) {
    struct Case {
        ParticleSpace space;
        float expectedX;
    };
    for (const Case c : {Case{ParticleSpace::World, 0.0f}, Case{ParticleSpace::Local, 5.0f}}) {
        SCOPED_TRACE(c.space == ParticleSpace::World ? "world" : "local");
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) { p.m_SimulationSpace = c.space; });
        ps->Emit(1);
        RunFrames(2);
        // The particle was born with the emitter at the origin; only then does the emitter jump to
        // x = 5.
        ps->transform().SetPosition({5, 0, 0});
        RunFrames(2);

        const RecordingContext drawn = Draw(*ps);
        ASSERT_EQ(drawn.batches.size(), 1u);
        const auto& batch = drawn.batches[0];
        Vector3 centre;
        // One particle means one shape in the batch, so the average of its corners is its centre,
        // whichever shape is drawn.
        for (const VectorVertex& v : batch.vertices) centre += Vector3(v.x, v.y) / static_cast<float>(batch.vertices.size());
        // The batch's own transform is applied because the corners may be in world or in emitter
        // space; afterwards both cases can be compared alike.
        const Vector3 world = batch.localToWorld.Apply(centre);
        EXPECT_NEAR(world.x, c.expectedX, 1e-4f);
        EXPECT_NEAR(world.y, 0.0f, 1e-4f);
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
    }
}

TEST_F(ParticleSystemTest, EmitterTurnAndFlipSteerWorldParticlesButScaleKeepsTheirSpeed) {
    struct Case {
        const char* name;
        float rotation;
        Vector3 scale;
        float direction;
        Vector2 expected;
    };
    // Directions are in degrees from the x axis, counter-clockwise. A quarter turn of the emitter
    // therefore acts like a direction of 90, and a negative x scale mirrors only the sideways
    // part. A scale of 3 leaves the speed at 2.
    const Case cases[] = {
        {"plain", 0, {1, 1, 1}, 0, {2, 0}},
        {"upwards", 0, {1, 1, 1}, 90, {0, 2}},
        {"turned", 90, {1, 1, 1}, 0, {0, 2}},
        {"flipped", 0, {-1, 1, 1}, 0, {-2, 0}},
        {"flipped upwards", 0, {-1, 1, 1}, 90, {0, 2}},
        {"scaled", 0, {3, 3, 1}, 0, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) {
            p.m_StartSpeed = {2, 2};
            p.m_Direction = c.direction;
        });
        ps->transform().SetRotation(c.rotation);
        ps->transform().SetLocalScale(c.scale);
        ps->Emit(1);
        // Read before any frame runs, so this is the velocity given at birth.
        const Vector2 v = ps->Particles()[0].velocity;
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
    }
}

TEST_F(ParticleSystemTest, SpreadAndShapeRadiusStayWithinTheirBounds) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.m_StartSpeed = {1, 1};
        p.m_Direction = 90;
        p.m_Spread = 60;
        p.m_ShapeRadius = 0.5f;
    });
    ps->transform().SetPosition({3, 4, 0});
    ps->Emit(300);
    float farthest = 0;
    float widest = 0;
    for (const Particle& p : ps->Particles()) {
        const float distance = Distance(p.position, Vector2(3, 4));
        EXPECT_LE(distance, 0.5f + 1e-4f);
        farthest = std::max(farthest, distance);
        // The arguments are swapped on purpose: atan2(x, y) measures the angle from the upward
        // axis, which is the emission direction here. A spread of 60 is the whole cone, so 30
        // degrees to either side is the limit.
        const float offAxis = std::abs(std::atan2(p.velocity.x, p.velocity.y)) * 180.0f / 3.14159265f;
        EXPECT_LE(offAxis, 30.0f + 1e-3f);
        widest = std::max(widest, offAxis);
    }
    // The upper bounds alone would also hold if every particle were born in the centre and flew
    // straight up. With 300 samples some must come close to the rim and to the edge of the cone.
    EXPECT_GT(farthest, 0.4f) << "births reach out to the rim";
    EXPECT_GT(widest, 25.0f) << "directions fill the cone";
}

TEST_F(ParticleSystemTest, SameSeedGivesTheSameParticles) {
    auto run = [&] {
        Random::Seed(1234);
        ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
            // MakeSystem has already replaced these three ranges with fixed values, so a fresh
            // system is used to bring the defaults back.
            ParticleSystem defaults;
            p.m_StartLifetime = defaults.m_StartLifetime;
            p.m_StartSpeed = defaults.m_StartSpeed;
            p.m_StartSize = defaults.m_StartSize;
            p.m_Spread = 45;
            p.m_ShapeRadius = 0.3f;
            p.m_RateOverTime = 30;
            p.m_GravityModifier = 0.5f;
        });
        ps->Play();
        for (int i = 0; i < 90; ++i) ps->Simulate(kFrame);
        // Copied out before the object is destroyed, since the particles belong to the system.
        std::vector<Particle> out(ps->Particles().begin(), ps->Particles().end());
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
        return out;
    };
    const std::vector<Particle> a = run();
    const std::vector<Particle> b = run();
    ASSERT_EQ(a.size(), b.size());
    // Two empty runs would pass the comparison below without having shown anything.
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].startSize, b[i].startSize);
        EXPECT_EQ(a[i].lifetime, b[i].lifetime);
    }
}

// ---- Colour and drawing

TEST_F(ParticleSystemTest, ColorOverLifetimeInterpolatesBetweenTheNearestKeys) {
    const Color red{1, 0, 0, 1};
    const Color clearBlue{0, 0, 1, 0};
    const Color white{1, 1, 1, 1};
    struct Case {
        const char* name;
        std::vector<ParticleColorKey> keys;
        float t;
        Color expected;
    };
    const std::vector<Case> cases = {
        {"between two keys", {{0, red}, {1, clearBlue}}, 0.25f, {0.75f, 0, 0.25f, 0.75f}},
        {"keys out of order", {{1, clearBlue}, {0, red}}, 0.25f, {0.75f, 0, 0.25f, 0.75f}},
        {"before the first key", {{0.5f, red}, {1, clearBlue}}, 0.2f, red},
        {"after the last key", {{0, red}, {0.5f, white}}, 0.8f, white},
        {"three keys, upper half", {{0, red}, {0.5f, white}, {1, clearBlue}}, 0.75f, {0.5f, 0.5f, 1, 0.5f}},
        {"no keys", {}, 0.6f, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) {
            p.m_StartLifetime = {1, 1};
            // Keys are passed on in the order listed, so the second case has to give the same
            // colour as the first although its keys are reversed.
            p.m_ColorOverLifetime.assign(c.keys.begin(), c.keys.end());
        });
        ps->Emit(1);
        // With a lifetime of exactly one second, the simulated time equals the fraction of life
        // used. At 0.75 with keys at 0, 0.5 and 1, the colour is halfway from white to clear blue:
        // 0.5, 0.5, 1 with alpha 0.5.
        ps->Simulate(c.t);
        const RecordingContext drawn = Draw(*ps);
        ASSERT_EQ(drawn.batches.size(), 1u);
        for (const VectorVertex& v : drawn.batches[0].vertices) ExpectColorNear(v.color, c.expected);
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
    }
}

TEST_F(ParticleSystemTest, DrawSubmitsOneBatchWithOneShapePerParticle) {
    const Color start{1, 0.5f, 0.25f, 1};
    const Color tint{0.5f, 1, 1, 0.8f};
    for (const ParticleShape shape : {ParticleShape::Square, ParticleShape::Circle}) {
        SCOPED_TRACE(shape == ParticleShape::Square ? "square" : "circle");
        ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) {
            p.m_Shape = shape;
            p.m_StartColor = start;
            // Two equal keys hold the colour constant, so vertices carry the start colour with its
            // alpha halved, whatever the age.
            p.m_ColorOverLifetime = {{0, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 0.5f}}};
            p.m_SizeOverLifetime = 0.5f;
            p.m_StartLifetime = {1, 1};
        });
        ps->SetColor(tint);
        ps->transform().SetPosition({2, 1, 0});
        ps->Emit(3);
        ps->Simulate(0.5f);  // three quarters of the start size
        const RecordingContext drawn = Draw(*ps);
        ASSERT_EQ(drawn.batches.size(), 1u);
        const auto& batch = drawn.batches[0];
        // The tint travels beside the vertices. The vertex colours checked below must not contain
        // it, or it would be applied twice.
        EXPECT_EQ(batch.tint, tint);
        EXPECT_EQ(batch.localToWorld.a, 1.0f);
        EXPECT_EQ(batch.localToWorld.tx, 0.0f) << "world particles are drawn as they are";

        ASSERT_EQ(batch.vertices.size() % 3, 0u);
        // Three equal shapes share the vertex list, so a third of it is the number of corners of
        // one shape.
        const std::size_t sides = batch.vertices.size() / 3;
        if (shape == ParticleShape::Square) {
            EXPECT_EQ(sides, 4u);
        } else {
            EXPECT_GE(sides, 6u);
        }
        // A convex shape with n corners splits into n - 2 triangles of three indices. For three
        // squares that is 3 x 3 x 2 = 18.
        EXPECT_EQ(batch.indices.size(), 3 * 3 * (sides - 2));
        for (int index : batch.indices) {
            EXPECT_GE(index, 0);
            EXPECT_LT(index, static_cast<int>(batch.vertices.size()));
        }
        for (std::size_t i = 0; i < 3; ++i) {
            float minX = 1e9f, maxX = -1e9f;
            for (std::size_t k = 0; k < sides; ++k) {
                // Corners are stored particle by particle, so particle i starts at i times the
                // corners per shape.
                const VectorVertex& v = batch.vertices[i * sides + k];
                ExpectColorNear(v.color, {1, 0.5f, 0.25f, 0.5f});
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                if (shape == ParticleShape::Circle) {
                    // At half its life a particle has shrunk from 1 towards 0.5 as far as 0.75,
                    // making a size of 0.2 x 0.75 = 0.15 and a radius of 0.075.
                    EXPECT_NEAR(Distance(Vector2(v.x, v.y), Vector2(2, 1)), 0.075f, 1e-4f);
                }
            }
            EXPECT_NEAR(maxX - minX, 0.15f, 1e-3f);
            EXPECT_NEAR(0.5f * (minX + maxX), 2.0f, 1e-4f);
        }
        // Triangles wind counter-clockwise.
        for (std::size_t k = 0; k + 2 < batch.indices.size(); k += 3) {
            const VectorVertex& a = batch.vertices[static_cast<std::size_t>(batch.indices[k])];
            const VectorVertex& b = batch.vertices[static_cast<std::size_t>(batch.indices[k + 1])];
            const VectorVertex& c = batch.vertices[static_cast<std::size_t>(batch.indices[k + 2])];
            // This is the cross product of two edges from the first corner; with y pointing up it
            // is positive exactly when the triangle turns counter-clockwise, and zero for a
            // degenerate one.
            EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
        }
        scene.Destroy(&ps->gameObject());
        RunFrames(1);
    }
}

TEST_F(ParticleSystemTest, CirclesGetMoreSidesAsTheyGrowOnScreen) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) { p.m_StartSize = {1, 1}; });
    ps->Emit(1);
    RecordingContext far(*camera);
    // A particle one unit wide covers 2 pixels at this scale and 2000 at the next. Zero units per
    // pixel gives no usable size at all, and a drawable shape is still required.
    far.unitsPerPixel = 0.5f;
    ps->Draw(far);
    RecordingContext near(*camera);
    near.unitsPerPixel = 0.0005f;
    ps->Draw(near);
    RecordingContext unknown(*camera);
    unknown.unitsPerPixel = 0;
    ps->Draw(unknown);
    ASSERT_EQ(far.batches.size(), 1u);
    ASSERT_EQ(near.batches.size(), 1u);
    ASSERT_EQ(unknown.batches.size(), 1u);
    EXPECT_GE(far.batches[0].vertices.size(), 6u);
    // There is a single particle, so the number of vertices is the number of sides.
    EXPECT_GT(near.batches[0].vertices.size(), far.batches[0].vertices.size());
    EXPECT_GE(unknown.batches[0].vertices.size(), 6u);
}

TEST_F(ParticleSystemTest, NothingVisibleDrawsNothing) {
    ParticleSystem* ps = MakeSystem();
    EXPECT_TRUE(Draw(*ps).batches.empty()) << "no particles";
    // A single key applies over the whole life, so its zero alpha makes all four particles
    // invisible; the batch is then left out altogether rather than submitted with clear triangles.
    ps->m_ColorOverLifetime = {{0, {1, 1, 1, 0}}};
    ps->Emit(4);
    EXPECT_TRUE(Draw(*ps).batches.empty()) << "fully transparent";
}

TEST_F(ParticleSystemTest, LocalParticlesAreDrawnThroughTheEmitterTransform) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) { p.m_SimulationSpace = ParticleSpace::Local; });
    ps->transform().SetPosition({4, -1, 0});
    ps->transform().SetRotation(30);
    ps->Emit(2);
    const RecordingContext drawn = Draw(*ps);
    ASSERT_EQ(drawn.batches.size(), 1u);
    // The emitter is both moved and turned, so a batch drawn with an identity or translation-only
    // transform would differ from this one.
    const Affine2D expected = ps->transform().LocalToWorld();
    EXPECT_FLOAT_EQ(drawn.batches[0].localToWorld.tx, expected.tx);
    EXPECT_FLOAT_EQ(drawn.batches[0].localToWorld.ty, expected.ty);
    EXPECT_FLOAT_EQ(drawn.batches[0].localToWorld.b, expected.b);
}

// ---- Scene data and operations

class ParticleFieldsTest : public ParticleSystemTest {
protected:
    void Read(ParticleSystem& ps, const char* field, const Json& value) {
        const TypeInfo* info = TypeRegistry::Global().Find("ParticleSystem");
        ASSERT_NE(info, nullptr);
        const FieldInfo* f = info->FindField(field);
        ASSERT_NE(f, nullptr) << field;
        NoReferences refs;
        // Field offsets count from the start of the complete object. Casting to void with
        // dynamic_cast yields that address, which need not be the address of the ParticleSystem
        // reference. The value is then written straight into the field, without going through a
        // scene loader.
        f->ops->read(static_cast<char*>(dynamic_cast<void*>(&ps)) + f->offset, value, refs);
    }
    Json Write(ParticleSystem& ps, const char* field) {
        const FieldInfo* f = TypeRegistry::Global().Find("ParticleSystem")->FindField(field);
        // The counterpart of Read, with the same address calculation, turning the field's current
        // value back into JSON.
        return f->ops->write(static_cast<const char*>(dynamic_cast<const void*>(&ps)) + f->offset);
    }
};

TEST_F(ParticleFieldsTest, ReadsTheParticleSettingsFromSceneData) {
    ParticleSystem ps;
    Read(ps, "m_Bursts", Json::parse(R"([{"time": 0, "count": 12}, {"count": 3}, {"time": 0.5, "count": 0}])"));
    // A burst without a time fires at 0, and a count of 0 is accepted.
    EXPECT_EQ(ps.m_Bursts, (ParticleSystem::BurstList{{0, 12}, {0, 3}, {0.5f, 0}}));
    Read(ps, "m_StartLifetime", 2);
    // A single number sets both ends of a range.
    EXPECT_EQ(ps.m_StartLifetime, (ParticleRange{2, 2}));
    Read(ps, "m_StartSpeed", Json::parse("[0.5, 1.5]"));
    EXPECT_EQ(ps.m_StartSpeed, (ParticleRange{0.5f, 1.5f}));
    Read(ps, "m_SimulationSpace", "local");
    EXPECT_EQ(ps.m_SimulationSpace, ParticleSpace::Local);
    Read(ps, "m_Shape", "square");
    EXPECT_EQ(ps.m_Shape, ParticleShape::Square);
    Read(ps, "m_ColorOverLifetime", Json::parse(R"([{"t": 1, "color": "#ff000080"}, {"t": 0, "color": [0, 1, 0]}])"));
    ASSERT_EQ(ps.m_ColorOverLifetime.size(), 2u);
    // Keys keep the order of the data, even though the later one comes first here.
    EXPECT_EQ(ps.m_ColorOverLifetime[0].t, 1.0f);
    // The last two hex digits are the alpha, 0x80 or 128 of 255. The second colour lists three
    // channels only and gets full alpha.
    EXPECT_NEAR(ps.m_ColorOverLifetime[0].color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(ps.m_ColorOverLifetime[1].color, (Color{0, 1, 0, 1}));

    // What is written reads back the same.
    for (const char* field : {"m_Bursts", "m_StartSpeed", "m_SimulationSpace", "m_Shape", "m_ColorOverLifetime"}) {
        SCOPED_TRACE(field);
        ParticleSystem again;
        Read(again, field, Write(ps, field));
        // Both sides are compared as JSON, so reading and writing have to be exact inverses for
        // the value, whatever short form it was first given in.
        EXPECT_EQ(Write(again, field), Write(ps, field));
    }
}

TEST_F(ParticleFieldsTest, BadSettingsAreRefusedWithTheirPlace) {
    struct Case {
        const char* field;
        const char* json;
        const char* message;
        const char* subpath;
    };
    const Case cases[] = {
        {"m_Bursts", R"([{"time": 0}])", "missing (expected the burst's count", "/0/count"},
        {"m_Bursts", R"([{"count": 1}, {"time": -1, "count": 2}])", "from 0 to", "/1/time"},
        {"m_Bursts", R"([{"time": 0, "count": 1.5}])", "whole number", "/0/count"},
        {"m_Bursts", R"([{"time": 0, "count": -2}])", "whole number from 0", "/0/count"},
        {"m_Bursts", R"([{"time": 0, "count": 2, "cout": 1}])", "unknown key 'cout'", "/0/cout"},
        {"m_Bursts", R"([12])", "burst", "/0"},
        {"m_Bursts", R"({"time": 0, "count": 2})", "list", ""},
        {"m_SimulationSpace", R"("wrold")", "\"world\" or \"local\"", ""},
        {"m_Shape", R"(3)", "\"circle\" or \"square\"", ""},
        {"m_StartSpeed", R"([3, 1])", "min is greater than max", ""},
        {"m_StartSize", R"([1])", "[min, max]", ""},
        {"m_StartLifetime", R"("long")", "[min, max]", ""},
        {"m_ColorOverLifetime", R"([{"t": 2, "color": "#ffffff"}])", "from 0 to 1", "/0/t"},
        {"m_ColorOverLifetime", R"([{"t": 0.5, "color": "pink"}])", "colour", "/0/color"},
        {"m_ColorOverLifetime", R"([{"color": "#ffffff"}])", "missing", "/0/t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        ParticleSystem ps;
        // Kept to compare with after the failed read.
        const ParticleSystem::BurstList bursts = ps.m_Bursts;
        try {
            Read(ps, c.field, Json::parse(c.json));
            // Reached only when the read did not throw, so silently accepting bad data fails the
            // test.
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The place is compared in full, unlike the message. It names the list index and then
            // the key, so "/1/time" is the time of the second entry.
            EXPECT_EQ(e.subpath.to_string(), c.subpath);
        }
        // In the second case the first burst is valid and the error only comes with the next one;
        // the good entry must not have been stored by then.
        EXPECT_EQ(ps.m_Bursts, bursts) << "a refused list leaves the field as it was";
    }
}

TEST_F(ParticleFieldsTest, OperationsCanBeCalledByName) {
    ParticleSystem* ps = MakeSystem();
    const TypeRegistry& registry = TypeRegistry::Global();
    std::string error;
    // Arguments are passed as a list of variants, here a single whole number for the count.
    const Variant five[] = {5};
    ASSERT_TRUE(registry.Invoke(*ps, "Emit", five, error)) << error;
    EXPECT_EQ(ps->ParticleCount(), 5);
    ASSERT_TRUE(registry.Invoke(*ps, "Play", {}, error)) << error;
    EXPECT_TRUE(ps->IsPlaying());
    ASSERT_TRUE(registry.Invoke(*ps, "Stop", {}, error)) << error;
    EXPECT_FALSE(ps->IsPlaying());
    ASSERT_TRUE(registry.Invoke(*ps, "Clear", {}, error)) << error;
    EXPECT_EQ(ps->ParticleCount(), 0);
    // Queries return a value instead of changing anything; here only their being callable by name
    // is checked.
    for (const char* query : {"IsPlaying", "IsAlive", "ParticleCount"})
        EXPECT_TRUE(registry.Invoke(*ps, query, {}, error)) << query << ": " << error;
    const Variant word[] = {std::string("many")};
    // Text cannot stand in for a count, so the call reports failure through its result rather than
    // by throwing.
    EXPECT_FALSE(registry.Invoke(*ps, "Emit", word, error));
}

}  // namespace
}  // namespace platform
