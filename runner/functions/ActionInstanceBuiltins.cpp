/*
 * Creates, changes and destroys instances and sets the caller's sprite properties for the instance
 * actions. Plain and random creation go through Command_InstanceCreate, while creation with motion
 * checks the object itself and builds the instance through the room so speed and direction are set
 * before its creation events. Positions are offset by Action_OffsetX and Action_OffsetY. The
 * sprite actions skip the instance fields when there is no caller.
 */
#include "runner/functions/ActionInstanceBuiltins.h"

#include <cstdio>
#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/Random.h"
#include "runner/functions/ActionGroup.h"
#include "runner/functions/InstanceBuiltins.h"
#include "runner/room/CommandInstance.h"
#include "runner/room/CommandRoom.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/room/Room.h"

namespace action_instance {
namespace {

using Args = RValue*;

constexpr int kRandomChoices = 4;

void ReportMissingObject(int32_t object)
{
    // 96 bytes hold the fixed text and any int; snprintf cuts anything longer.
    char message[96];
    std::snprintf(message, sizeof message, "Creating instance for non-existing object: %d", object);
    Error_Show(message, false);
}

// A new instance of an existing object at (x, y) plus the caller's position
// when relative, its speed and direction set before its pre-create and
// create events run.
void CreateMoving(CInstance* self, int32_t object, float x, float y, float speed, float direction)
{
    // Without a current room, or when the room makes no instance, nothing is created and no event
    // runs.
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    CInstance* made = room->CreateInstance(x + Action_OffsetX(self), y + Action_OffsetY(self), object);
    if (made == nullptr)
        return;
    // Motion is set first so the pre-create and create events already see it; INSTANCE_CREATED is
    // set only after both have run.
    made->SetSpeed(speed);
    made->SetDirection(direction);
    PerformEventInstance(made, made, EVENT_PRECREATE, 0);
    PerformEventInstance(made, made, EVENT_CREATE, 0);
    made->flags |= INSTANCE_CREATED;
}

void F_CreateObject(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t object = VXGI32(a, 0);
    const float x = VXGF(a, 1), y = VXGF(a, 2);
    Command_InstanceCreate(object, x + Action_OffsetX(self), y + Action_OffsetY(self));
}

void F_CreateObjectMotion(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t object = VXGI32(a, 0);
    const float x = VXGF(a, 1), y = VXGF(a, 2);
    const float speed = VXGF(a, 3), direction = VXGF(a, 4);
    // Unlike the plain create, this path reports a missing object itself and stops.
    if (!Object_Exists(object)) {
        ReportMissingObject(object);
        return;
    }
    CreateMoving(self, object, x, y, speed, direction);
}

void F_CreateObjectRandom(RValue&, CInstance* self, CInstance*, int, Args a)
{
    int32_t objects[kRandomChoices];
    bool any = false;
    for (int i = 0; i < kRandomChoices; ++i) {
        objects[i] = VXGI32(a, i);
        // All four slots are read and checked; any is true when at least one names an existing
        // object.
        any = any || Object_Exists(objects[i]);
    }
    const float x = VXGF(a, 4), y = VXGF(a, 5);
    // With no existing object nothing is created and no error is shown.
    if (!any)
        return;
    // Slot indices are drawn until one names an existing object; the check above ensures at least
    // one does. With objects 3, -1, -1, 7, only draws of slots 0 and 3 are kept.
    int choice = int(Random_Int(kRandomChoices));
    while (!Object_Exists(objects[choice]))
        choice = int(Random_Int(kRandomChoices));
    Command_InstanceCreate(objects[choice], x + Action_OffsetX(self), y + Action_OffsetY(self));
}

void F_ChangeObject(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t object = VXGI32(a, 0);
    const bool performEvents = VXGB(a, 1);
    Command_InstanceChange(self, object, performEvents);
}

void F_KillObject(RValue&, CInstance* self, CInstance* other, int, Args)
{
    Instance_Destroy(self, other, TARGET_SELF, true);
}

void F_KillPosition(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Command_PositionDestroy(VXGF(a, 0) + Action_OffsetX(self), VXGF(a, 1) + Action_OffsetY(self));
}

void F_SetSprite(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t sprite = VXGI32(a, 0);
    const float scale = VXGF(a, 1);
    Command_SetSprite(self, sprite);
    // The scale goes to both axes only when positive; 0 or a negative value keeps the current
    // scale.
    if (self != nullptr && scale > 0.0f) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}

void F_SpriteSet(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t sprite = VXGI32(a, 0);
    const float subimage = VXGF(a, 1), speed = VXGF(a, 2);
    Command_SetSprite(self, sprite);
    if (self == nullptr)
        return;
    // A negative subimage keeps the current frame; the speed is set either way.
    if (subimage >= 0.0f)
        self->image_index = subimage;
    self->image_speed = speed;
}

void F_SpriteTransform(RValue&, CInstance* self, CInstance*, int, Args a)
{
    float xscale = VXGF(a, 0), yscale = VXGF(a, 1);
    const float angle = VXGF(a, 2);
    const int32_t mirror = VXGI32(a, 3);
    if (self == nullptr)
        return;
    // Mirror 1 flips x, 2 flips y and 3 flips both: xscale 2 and yscale 1 with mirror 3 become -2
    // and -1.
    if (mirror == 1 || mirror == 3)
        xscale = -xscale;
    if (mirror == 2 || mirror == 3)
        yscale = -yscale;
    self->SetImageXScale(xscale);
    self->SetImageYScale(yscale);
    self->SetImageAngle(angle);
}

void F_SpriteColour(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const uint32_t colour = VXGU32(a, 0);
    const float alpha = VXGF(a, 1);
    if (self == nullptr)
        return;
    // UpdateUntransformed is called after each of the two fields is set.
    self->image_blend = colour;
    self->UpdateUntransformed();
    self->image_alpha = alpha;
    self->UpdateUntransformed();
}

// Both colour spellings share one function.
const ActionRow kRows[] = {
    {"action_create_object", F_CreateObject, 3},
    {"action_create_object_motion", F_CreateObjectMotion, 5},
    {"action_create_object_random", F_CreateObjectRandom, 6},
    {"action_change_object", F_ChangeObject, 2},
    {"action_kill_object", F_KillObject, 0},
    {"action_kill_position", F_KillPosition, 2},
    {"action_set_sprite", F_SetSprite, 2},
    {"action_sprite_set", F_SpriteSet, 3},
    {"action_sprite_transform", F_SpriteTransform, 4},
    {"action_sprite_color", F_SpriteColour, 2},
    {"action_sprite_colour", F_SpriteColour, 2},
};

}  // namespace
}  // namespace action_instance

void ActionInstanceBuiltins_Register()
{
    using namespace action_instance;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
