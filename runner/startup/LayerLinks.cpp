/*
 * Gives the skeleton animation layer its one link to instances and the room, then reports that
 * link as missing while any of its four calls is null, so a single null entry is enough to stop
 * start-up.
 */
#include "runner/startup/LayerLinks.h"

#include "runner/data/SkeletonInstance.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"

namespace {

CSkeletonInstance* InstanceSkeleton(CInstance* instance) { return instance->GetSkeletonInstance(); }

int32_t InstanceSprite(const CInstance* instance) { return instance->sprite_index; }

void InstanceOtherEvent(CInstance* instance, int32_t number)
{
    // The instance is passed as both self and other, so the other event runs on itself alone.
    PerformEventInstance(instance, instance, EVENT_OTHER, number);
}

double CurrentRoomSpeed()
{
    const CRoom* room = Room_GetCurrent();
    // With no current room the speed answers 30.
    return room != nullptr ? double(room->speed) : 30.0;
}

}  // namespace

void Startup_LinkLayers()
{
    Skeleton_InstanceLink = {InstanceSkeleton, InstanceSprite, InstanceOtherEvent, CurrentRoomSpeed};
}

const char* Startup_MissingLink()
{
    // Checked entry by entry: a partly filled record still counts as missing.
    const SkeletonInstanceLink& skeleton = Skeleton_InstanceLink;
    if (skeleton.skeletonOf == nullptr || skeleton.spriteOf == nullptr || skeleton.otherEvent == nullptr ||
        skeleton.roomSpeed == nullptr)
        return "the skeleton animations' link to their instances";
    return nullptr;
}
