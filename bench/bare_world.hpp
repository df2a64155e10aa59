// The game's world copied into a world of plain Box2D and nothing of ours, and the game's own control
// of its bodies replayed there: the floor that benchmarks set the game's frame against.
//
// What the floor does, and why it is fair:
// - It holds the bodies the game simulates (the enabled ones) with their fixtures, mass, velocities
//   and sleep, and the joints between them, as they stand when the copy is made: the same world.
// - It is stepped as often and with the same time steps as the game's world was while the game ran a
//   batch of frames, and before each step it does what the game did to its bodies before that step,
//   recorded then: each teleport (a body moved by a path or by game code, with the wake that goes
//   with it) by SetTransform and SetAwake, and the runner's velocity by SetLinearVelocity and
//   SetAngularVelocity. That is the same control, by Box2D's own plain calls.
// - Pairs are filtered as the game's layer matrix has it, by Box2D's category and mask bits (the game
//   asks a callback), and the pairs whose boxes overlap, which the game's world already holds, are
//   found before the timing starts (their contacts start without the game's warm-start impulses).
// - It does nothing the game does not: no contact listener, no filter callback, no queries, no poses
//   written back. Bodies the game creates during the batch (pieces placed ahead) are not in the copy,
//   so the floor, if anything, has less to step than the game.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/detail/world.hpp"

namespace bench {

/// The bodies a world steps, for telling that the floor has no more of them than the game.
struct Census {
    int bodies = 0;   // in Box2D's list, which every step walks several times
    int enabled = 0;  // in the simulation
};
inline Census CensusOf(b2World& world) {
    Census c;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        ++c.bodies;
        c.enabled += b->IsEnabled();
    }
    return c;
}

class BareWorld {
public:
    /// Copies `game`, which it only reads (Box2D names a joint's bodies only to a caller that may change
    /// them); the runner is the dynamic body at `runnerAt`.
    BareWorld(b2World& game, b2Vec2 runnerAt) : m_world(game.GetGravity()) {
        for (b2Body* from = game.GetBodyList(); from; from = from->GetNext()) {
            if (!from->IsEnabled()) continue;
            const b2BodyDef def = DefOf(*from);
            b2Body* body = m_world.CreateBody(&def);
            for (b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fixture;
                fixture.shape = f->GetShape();
                fixture.friction = f->GetFriction();
                fixture.restitution = f->GetRestitution();
                fixture.density = f->GetDensity();
                fixture.isSensor = f->IsSensor();
                fixture.filter = FilterOf(*f);
                body->CreateFixture(&fixture);
            }
            b2MassData mass;
            from->GetMassData(&mass);
            if (from->GetType() == b2_dynamicBody) body->SetMassData(&mass);
            m_bodies.emplace_back(from, body);
            if (from->GetType() == b2_dynamicBody && b2DistanceSquared(from->GetPosition(), runnerAt) < 1e-6f)
                m_gameRunner = from;
        }
        std::sort(m_bodies.begin(), m_bodies.end());
        for (b2Joint* j = game.GetJointList(); j; j = j->GetNext()) CopyJoint(*j);
        // The game's world holds its pairs already: the copy finds its own now, not in a timed step.
        const_cast<b2ContactManager&>(m_world.GetContactManager()).FindNewContacts();
    }
    BareWorld(const BareWorld&) = delete;
    BareWorld& operator=(const BareWorld&) = delete;

    /// The game's body this copy takes for the runner, to be watched while the game runs; none if not found.
    const b2Body* GameRunner() const { return m_gameRunner; }

    /// Turns what the game was seen doing into this world's own bodies, ahead of Play.
    void Script(const platform::physics_detail::MotionLog& log) {
        m_steps.clear();
        m_moves.clear();
        std::size_t begin = 0;
        for (const auto& step : log.steps) {
            for (std::size_t i = begin; i < step.endMove; ++i) {
                const auto& m = log.moves[i];
                if (b2Body* body = Find(m.body)) m_moves.push_back({body, m});
            }
            m_steps.push_back({step.dt, m_moves.size()});
            begin = step.endMove;
        }
    }
    /// Steps as the game's world stepped, doing before each step what the game did.
    void Play() {
        std::size_t move = 0;
        for (const auto& step : m_steps) {
            for (; move < step.endMove; ++move) {
                const Move& m = m_moves[move];
                if (m.what.teleport) {
                    m.body->SetTransform(m.what.position, m.what.angle);
                    m.body->SetAwake(true);
                } else {
                    m.body->SetLinearVelocity(m.what.linear);
                    m.body->SetAngularVelocity(m.what.angular);
                }
            }
            m_world.Step(step.dt, 8, 3);
        }
    }
    Census CensusNow() { return CensusOf(m_world); }
    std::size_t Steps() const { return m_steps.size(); }
    std::size_t Moves() const { return m_moves.size(); }

private:
    struct Move {
        b2Body* body;
        platform::physics_detail::MotionLog::Move what;
    };
    struct Step {
        float dt;
        std::size_t endMove;
    };

    static b2BodyDef DefOf(const b2Body& from) {
        b2BodyDef def;
        def.type = from.GetType();
        def.position = from.GetPosition();
        def.angle = from.GetAngle();
        def.linearVelocity = from.GetLinearVelocity();
        def.angularVelocity = from.GetAngularVelocity();
        def.linearDamping = from.GetLinearDamping();
        def.angularDamping = from.GetAngularDamping();
        def.fixedRotation = from.IsFixedRotation();
        def.bullet = from.IsBullet();
        def.gravityScale = from.GetGravityScale();
        def.awake = from.IsAwake();
        def.allowSleep = from.IsSleepingAllowed();
        return def;
    }

    /// The game filters pairs by its layers' collision matrix in a callback; the copy does the same by
    /// Box2D's own category and mask bits.
    static b2Filter FilterOf(b2Fixture& f) {
        b2Filter filter = f.GetFilterData();
        const auto* collider = reinterpret_cast<const platform::Collider2D*>(f.GetUserData().pointer);
        if (!collider) return filter;
        // Box2D has 16 categories; a layer past them keeps the copy's pairs unfiltered (none in the game's scenes).
        const int layer = collider->gameObject().Layer();
        if (layer < 0 || layer >= 16) return filter;
        filter.categoryBits = static_cast<std::uint16_t>(1u << layer);
        filter.maskBits = static_cast<std::uint16_t>(platform::physics_detail::GlobalSettings().collides[static_cast<std::size_t>(layer)]);
        return filter;
    }

    b2Body* Find(const b2Body* game) const {
        const auto it = std::lower_bound(m_bodies.begin(), m_bodies.end(), std::make_pair(game, static_cast<b2Body*>(nullptr)));
        return it != m_bodies.end() && it->first == game ? it->second : nullptr;
    }

    /// The game makes welds only (fixed joints); any other kind is left out, and the floor steps less.
    void CopyJoint(b2Joint& j) {
        if (j.GetType() != e_weldJoint) return;
        b2Body* a = Find(j.GetBodyA());
        b2Body* b = Find(j.GetBodyB());
        if (!a || !b) return;
        const auto& weld = static_cast<const b2WeldJoint&>(j);
        b2WeldJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = weld.GetLocalAnchorA();
        def.localAnchorB = weld.GetLocalAnchorB();
        def.referenceAngle = weld.GetReferenceAngle();
        def.stiffness = weld.GetStiffness();
        def.damping = weld.GetDamping();
        def.collideConnected = weld.GetCollideConnected();
        m_world.CreateJoint(&def);
    }

    b2World m_world;
    std::vector<std::pair<const b2Body*, b2Body*>> m_bodies;  // the game's body and its copy, by the first
    const b2Body* m_gameRunner = nullptr;
    std::vector<Step> m_steps;
    std::vector<Move> m_moves;
};

/// One batch: the game's frames timed while what it does to its bodies is recorded, then the bare copy
/// made just before them timed through the same steps under the same control.
struct Batch {
    double gameSeconds = 0;
    double bareSeconds = 0;
    double gameBox2dSeconds = 0;  // of gameSeconds, inside the game's b2World::Step
    std::size_t steps = 0;  // the game's, and so the bare copy's
    std::size_t moves = 0;  // teleports and velocities replayed on the copy
    bool runnerFound = false;
    Census game, bare;
};

/// With `timeBox2d`, the game's own b2World::Step is timed too, and the frames pay for the clock reads:
/// such a batch tells the library's share, the others the frame.
template <class Frames>
Batch TimeBatch(platform::physics_detail::World& world, b2Vec2 runnerAt, bool timeBox2d, Frames&& frames) {
    using Clock = std::chrono::steady_clock;
    BareWorld bare(world.Box2DWorld(), runnerAt);
    platform::physics_detail::MotionLog log;
    log.timeBox2d = timeBox2d;
    if (bare.GameRunner()) log.watched.push_back(bare.GameRunner());
    // Room enough that recording does not allocate while the game is timed.
    log.steps.reserve(1024);
    log.moves.reserve(16384);
    world.RecordMotion(&log);
    const auto t0 = Clock::now();
    frames();
    const auto t1 = Clock::now();
    world.RecordMotion(nullptr);
    bare.Script(log);
    const Census gameCensus = CensusOf(world.Box2DWorld());
    const auto t2 = Clock::now();
    bare.Play();
    const auto t3 = Clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t3 - t2).count(),
            log.box2dSeconds, bare.Steps(), bare.Moves(), bare.GameRunner() != nullptr, gameCensus, bare.CensusNow()};
}

}  // namespace bench
