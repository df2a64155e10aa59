#include "platform/physics/detail/body_list.hpp"

namespace platform::physics_detail {
namespace {

// Box2D offers no call for taking a body out of its list but destroying it. An explicit instantiation
// may name private members, so these hand out pointers to the few fields the list is made of.
template <class Tag, typename Tag::Type Member>
struct Expose {
    friend typename Tag::Type Get(Tag) { return Member; }
};
struct BodyPrev {
    using Type = b2Body* b2Body::*;
    friend Type Get(BodyPrev);
};
struct BodyNext {
    using Type = b2Body* b2Body::*;
    friend Type Get(BodyNext);
};
struct BodyForce {
    using Type = b2Vec2 b2Body::*;
    friend Type Get(BodyForce);
};
struct BodyTorque {
    using Type = float b2Body::*;
    friend Type Get(BodyTorque);
};
struct WorldBodies {
    using Type = b2Body* b2World::*;
    friend Type Get(WorldBodies);
};
template struct Expose<BodyPrev, &b2Body::m_prev>;
template struct Expose<BodyNext, &b2Body::m_next>;
template struct Expose<BodyForce, &b2Body::m_force>;
template struct Expose<BodyTorque, &b2Body::m_torque>;
template struct Expose<WorldBodies, &b2World::m_bodyList>;

b2Body*& Prev(b2Body& b) { return b.*Get(BodyPrev{}); }
b2Body*& Next(b2Body& b) { return b.*Get(BodyNext{}); }
b2Body*& Head(b2World& w) { return w.*Get(WorldBodies{}); }

}  // namespace

bool Listed(const b2World& world, const b2Body& body) {
    return body.*Get(BodyPrev{}) || world.GetBodyList() == &body;
}

void Unlist(b2World& world, b2Body& body) {
    if (!Listed(world, body)) return;
    b2Body* prev = Prev(body);
    b2Body* next = Next(body);
    if (prev) Next(*prev) = next;
    else Head(world) = next;
    if (next) Prev(*next) = prev;
    // Box2D's own unlinking in DestroyBody does nothing to a body with neither neighbour nor the head.
    // The body count stays: it sizes the step's islands, and DestroyBody lowers it.
    Prev(body) = nullptr;
    Next(body) = nullptr;
}

void Relist(b2World& world, b2Body& body, b2Body* after) {
    if (Listed(world, body)) return;
    b2Body*& link = after ? Next(*after) : Head(world);
    b2Body* next = link;
    Prev(body) = after;
    Next(body) = next;
    if (next) Prev(*next) = &body;
    link = &body;
}

void ClearForce(b2Body& body) {
    body.*Get(BodyForce{}) = b2Vec2_zero;
    body.*Get(BodyTorque{}) = 0.0f;
}

}  // namespace platform::physics_detail
