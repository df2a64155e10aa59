// The game's enabled bodies copied into a world of plain Box2D and nothing of ours, for benchmarks
// that set the game's frame against the bare library's step of the same world.
#pragma once

#include <box2d/box2d.h>

namespace bench {

/// The runner is driven as the game drives it: its horizontal velocity set before each step, and taken
/// back to its start when the game's run restarts.
class BareWorld {
public:
    BareWorld(const b2World& game, b2Vec2 runnerAt, float runSpeed)
        : m_world(game.GetGravity()), m_start(runnerAt), m_speed(runSpeed) {
        for (const b2Body* from = game.GetBodyList(); from; from = from->GetNext()) {
            if (!from->IsEnabled()) continue;
            b2BodyDef def;
            def.type = from->GetType();
            def.position = from->GetPosition();
            def.angle = from->GetAngle();
            def.linearVelocity = from->GetLinearVelocity();
            def.angularVelocity = from->GetAngularVelocity();
            def.linearDamping = from->GetLinearDamping();
            def.angularDamping = from->GetAngularDamping();
            def.fixedRotation = from->IsFixedRotation();
            def.bullet = from->IsBullet();
            def.gravityScale = from->GetGravityScale();
            def.awake = from->IsAwake();
            b2Body* body = m_world.CreateBody(&def);
            for (const b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fixture;
                fixture.shape = f->GetShape();
                fixture.friction = f->GetFriction();
                fixture.restitution = f->GetRestitution();
                fixture.density = f->GetDensity();
                fixture.isSensor = f->IsSensor();
                fixture.filter = f->GetFilterData();
                body->CreateFixture(&fixture);
            }
            b2MassData mass;
            from->GetMassData(&mass);
            if (def.type == b2_dynamicBody) body->SetMassData(&mass);
            if (def.type == b2_dynamicBody && b2DistanceSquared(def.position, runnerAt) < 1e-6f) m_runner = body;
        }
    }
    bool HasRunner() const { return m_runner != nullptr; }
    void Step() {
        if (m_runner) m_runner->SetLinearVelocity({m_speed, m_runner->GetLinearVelocity().y});
        m_world.Step(1.0f / 60, 8, 3);
    }
    void Restart() {
        if (!m_runner) return;
        m_runner->SetTransform(m_start, 0);
        m_runner->SetLinearVelocity({0, 0});
    }

private:
    b2World m_world;
    b2Body* m_runner = nullptr;
    b2Vec2 m_start;
    float m_speed;
};

}  // namespace bench
