// Shared pieces of the physics built-ins.
#include "runner/physics/PhysicsBuiltinSupport.h"

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/object/Instance.h"
#include "runner/physics/PhysicsValidate.h"
#include "runner/object/RoomInstances.h"

void PhysicsBuiltin_Report(const char* message) { Error_Show(message, false); }

// With `roomReport` set and no current room, it reports the missing room and returns null. In
// every other case a missing world gives the world report, including a missing room when
// `roomReport` is unset.
CPhysicsWorld* PhysicsBuiltin_World(bool roomReport)
{
    CRoomInstances* room = RoomInstances_Current();
    if (room == nullptr && roomReport) {
        PhysicsBuiltin_Report("No room is available to create a physics world for");
        return nullptr;
    }
    CPhysicsWorld* world = room != nullptr ? room->physicsWorld : nullptr;
    if (world == nullptr)
        PhysicsBuiltin_Report("The current room does not have a physics world representation");
    return world;
}

CPhysicsObject* PhysicsBuiltin_Body(CInstance* self)
{
    CPhysicsObject* body = self != nullptr ? self->physicsObject : nullptr;
    if (body == nullptr)
        PhysicsBuiltin_Report("The instance does not have an associated physics representation");
    return body;
}

// Stops at the first value that is not finite, after the earlier ones have already been written.
// `out` must have room for `count` floats.
bool PhysicsBuiltin_Reals(const RValue* args, int first, int count, float* out)
{
    for (int i = 0; i < count; ++i) {
        const double value = VXGR(args, first + i);
        if (!Physics_Finite(value)) {
            PhysicsBuiltin_Report("A physics value must be a finite number");
            return false;
        }
        out[i] = float(value);
    }
    return true;
}
