// Box2D's own list of a world's bodies, which every step walks several times over: a switched-off body
// (a ragdoll's bone while its character runs) is taken out of it and put back where it stood.
#pragma once

#include <box2d/box2d.h>

namespace platform::physics_detail {

/// Whether `body` is in its world's list. A body out of it is never visited by a step.
bool Listed(const b2World& world, const b2Body& body);
/// Takes a switched-off body out of the list; it keeps its fixtures, joints, pose and velocities, and
/// b2World::DestroyBody still takes it away. Nothing happens to a body out already.
void Unlist(b2World& world, b2Body& body);
/// Puts a body taken out back in the list, right after `after` (at the head for none), where it stood.
void Relist(b2World& world, b2Body& body, b2Body* after);
/// Drops the force gathered on a body since its last step, as a step's end does for the bodies it walks.
void ClearForce(b2Body& body);

}  // namespace platform::physics_detail
