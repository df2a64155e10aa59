// The game's enabled bodies copied into a world of plain Box2D and nothing of ours, for benchmarks
// that set the game's frame against the bare library's step of the same world.
#pragma once

#include <box2d/box2d.h>

namespace bench {

/// The runner is driven as the game drives it: its horizontal velocity set before each step.
class BareWorld {
public:
    BareWorld(const b2World& game, b2Vec2 runnerAt, float runSpeed) : m_world(game.GetGravity()), m_speed(runSpeed) {
        for (const b2Body* from = game.GetBodyList(); from; from = from->GetNext()) {
            if (!from->IsEnabled()) continue;
            b2BodyDef def;
            def.type = from->GetType();
            def.position = from->GetPosition();
            def.angle = from->GetAngle();
            def.linearVelocity = from->GetLinearVelocity();
            def.angularVelocity = from->GetAngularVelocity();
            def.fixedRotation = from->IsFixedRotation();
            def.gravityScale = from->GetGravityScale();
            def.awake = from->IsAwake();
            b2Body* body = m_world.CreateBody(&def);
            for (const b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fixture;
                fixture.shape = f->GetShape();
                fixture.friction = f->GetFriction();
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
    void Step() {
        if (m_runner) m_runner->SetLinearVelocity({m_speed, m_runner->GetLinearVelocity().y});
        m_world.Step(1.0f / 60, 8, 3);
    }

private:
    b2World m_world;
    b2Body* m_runner = nullptr;
    float m_speed;
};

}  // namespace bench
