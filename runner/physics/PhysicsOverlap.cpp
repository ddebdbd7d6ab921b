// The overlap test of physics_test_overlap.
#include "runner/physics/PhysicsOverlap.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>

#include "runner/object/Instance.h"
#include "runner/physics/PhysicsObject.h"

namespace {

// Two shapes overlap when any child of one overlaps any child of the other
// (a chain is one child per segment).
bool ShapesOverlap(const b2Shape* a, const b2Transform& ta, const b2Shape* b, const b2Transform& tb)
{
    // Tests every child of a against every child of b. A three-segment chain against a box makes
    // at most three tests and stops at the first overlap.
    for (int32 i = 0; i < a->GetChildCount(); ++i)
        for (int32 j = 0; j < b->GetChildCount(); ++j)
            if (b2TestOverlap(a, i, b, j, ta, tb))
                return true;
    return false;
}

}  // namespace

bool PhysicsWorld_TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle)
{
    if (instance == nullptr || other == nullptr || instance->physicsObject == nullptr ||
        other->physicsObject == nullptr)
        return false;
    const b2Body* first = instance->physicsObject->body;
    const b2Body* second = other->physicsObject->body;
    if (first == nullptr || second == nullptr)
        return false;
    // Only the first body is moved, to (x, y) at `angle` radians. The second is tested at its
    // current transform, and neither body is changed.
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& where = second->GetTransform();
    // Stops at the first overlapping fixture pair. If either body has no fixtures, the result is
    // false.
    for (const b2Fixture* a = first->GetFixtureList(); a != nullptr; a = a->GetNext())
        for (const b2Fixture* b = second->GetFixtureList(); b != nullptr; b = b->GetNext())
            if (ShapesOverlap(a->GetShape(), placed, b->GetShape(), where))
                return true;
    return false;
}
