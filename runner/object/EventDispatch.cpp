#include "runner/object/EventDispatch.h"

#include "runner/core/Code.h"
#include "runner/core/Error.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/object/TimeLine.h"
#include "runner/object/Collision.h"
#include "runner/data/GameHeader.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/object/ProfilerMarker.h"
#include "runner/room/Room.h"
#include "runner/room/ViewRegion.h"
#include "runner/run/Gestures.h"
#include "runner/run/InputState.h"
#include "runner/run/MouseMapping.h"
#include "runner/core/RoomChange.h"

int32_t CurrentEvent_Type = 0;
int32_t CurrentEvent_Object = 0;
int32_t CurrentEvent_Number = 0;
int32_t PerformEvent_Depth = 0;

namespace {

enum : int32_t {
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_MOUSE = 9,
    PROFILE_HANDLE_OTHER = 10,
};

// Saves the current event and restores it on scope exit.
class CurrentEventScope {
public:
    CurrentEventScope(int32_t type, int32_t object, int32_t number)
        : type(CurrentEvent_Type), object(CurrentEvent_Object), number(CurrentEvent_Number)
    {
        CurrentEvent_Type = type;
        CurrentEvent_Object = object;
        CurrentEvent_Number = number;
    }
    ~CurrentEventScope()
    {
        CurrentEvent_Type = type;
        CurrentEvent_Object = object;
        CurrentEvent_Number = number;
    }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    int32_t type;
    int32_t object;
    int32_t number;
};

bool RoomChangePending() { return Run_RoomChangeCode != ROOM_CHANGE_NONE; }

// The events that still run while a room change is pending.
bool RunsDuringRoomChange(int32_t type)
{
    return type == EVENT_CREATE || type == EVENT_PRECREATE || type == EVENT_DESTROY ||
           type == EVENT_ALARM || type == EVENT_OTHER;
}

bool CurrentRoomPersistent()
{
    CRoom* room = Room_GetCurrent();
    return room != nullptr && room->persistent;
}

// The filter for a room change that is pending now.
bool PassesPendingRoomChange(const CInstance* self, int32_t type)
{
    const bool persistent =
        (self != nullptr && (self->flags & INSTANCE_PERSISTENT) != 0) || CurrentRoomPersistent();
    return persistent && RunsDuringRoomChange(type);
}

// A dispatch's serial: the counter as it stands, which the dispatch then
// raises, so that instances made while it runs carry a newer serial.
uint64_t TakeDispatchSerial() { return InstanceDispatchCounter++; }

bool Skipped(const CInstance* instance, uint64_t serial)
{
    return !instance->IsLive() || instance->dispatchSerial > serial;
}

// Calls `visit` for every instance, not skipped, of every object listed for
// (type, number). The list is read again at every step, so a handler that
// rebuilds the lists never leaves the walk on freed storage.
template <typename Visit>
void WalkListed(int32_t type, int32_t number, uint64_t serial, Visit visit)
{
    for (int32_t i = 0; i < ObjectListCounts[type][number]; ++i) {
        CObject* object = Object_FindByIndex(ObjectLists[type][number].objects[i]);
        if (object == nullptr)
            continue;
        ObjectInstanceNode* node = object->instances.first;
        while (node != nullptr) {
            ObjectInstanceNode* next = node->next;
            CInstance* instance = node->instance;
            if (!Skipped(instance, serial))
                visit(instance);
            node = next;
        }
    }
}

// The common performer: the event on every listed instance.
void PerformListed(int32_t type, int32_t number)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0 || number >= EVENT_NUMBER_COUNT)
        return;
    WalkListed(type, number, TakeDispatchSerial(),
               [type, number](CInstance* instance) { PerformEventInstance(instance, instance, type, number); });
}

}  // namespace

// ---- Performing ----------------------------------------------------------------

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number)
{
    const CObject* object = Object_FindByIndex(objectIndex);
    if (object == nullptr)
        return;
    CEvent* event = object->GetEvent(type, number);
    if (event == nullptr)
        return;
    if (++PerformEvent_Depth > PERFORM_EVENT_DEPTH_LIMIT) {
        Error_Show("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting",
                   true);
        --PerformEvent_Depth;
        return;
    }
    {
        CurrentEventScope scope(type, event->object, number);
        event->Execute(self, other);
    }
    --PerformEvent_Depth;
}

void PerformEventObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number)
{
    if (type == EVENT_CLEANUP) {
        if (!Error_CodeFailed)
            PerformEvent(self, other, objectIndex, type, number);
        return;
    }
    if (RoomChangePending() && !PassesPendingRoomChange(self, type))
        return;
    PerformEvent(self, other, objectIndex, type, number);
}

void PerformEventInstance(CInstance* self, CInstance* other, int32_t type, int32_t number)
{
    if (self == nullptr)
        return;
    PerformEventObject(self, other, self->object_index, type, number);
}

void PerformEventForAll(int32_t type, int32_t number)
{
    CRoom* room = Room_GetCurrent();
    if (RoomChangePending() || room == nullptr)
        return;
    CInstanceList* list = Room_ActiveList(room);
    if (list == nullptr)
        return;
    CInstance* next = nullptr;
    for (CInstance* instance = list->first; instance != nullptr; instance = next) {
        next = instance->next;
        if (!instance->IsLive())
            continue;
        if (type == EVENT_CLEANUP ? Error_CodeFailed
                                  : RoomChangePending() && !PassesPendingRoomChange(instance, type))
            continue;
        PerformEvent(instance, instance, instance->object_index, type, number);
    }
}

void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t moment)
{
    if (RoomChangePending())
        return;
    CTimeLine* timeline = TimeLine_Get(timelineIndex);
    if (timeline == nullptr)
        return;
    const intptr_t eventValue = TimeLine_GetMomentEvent(timeline, moment);
    if (eventValue == 0)
        return;
    CurrentEventScope scope(EVENT_TYPE_TIMELINE_MOMENT, timelineIndex,
                            TimeLine_GetMomentTime(timeline, moment));
    if ((eventValue & 1) != 0) {
        RValue result;
        Script_Perform(static_cast<int32_t>(eventValue >> 1), self, other, 0, &result, nullptr);
        Value_Release(&result);
    } else {
        reinterpret_cast<CEvent*>(eventValue)->Execute(self, other);
    }
}

void Event_Inherited(CInstance* self, CInstance* other)
{
    // Room creation code and timeline moments have no object whose parent
    // could be meant.
    if (CurrentEvent_Type < 0 || CurrentEvent_Type >= EVENT_TYPE_COUNT)
        return;
    const CObject* object = Object_FindByIndex(CurrentEvent_Object);
    if (object == nullptr || object->parentIndex < 0)
        return;
    PerformEventObject(self, other, object->parentIndex, CurrentEvent_Type, CurrentEvent_Number);
}

// ---- The step dispatchers ------------------------------------------------------

void HandleStep(int32_t stepKind)
{
    ProfilerMarker marker(PROFILE_HANDLE_STEP);
    PerformListed(EVENT_STEP, stepKind);
}

void HandleAlarm()
{
    ProfilerMarker marker(PROFILE_HANDLE_ALARM);
    const uint64_t serial = TakeDispatchSerial();
    for (int32_t alarm = 0; alarm < EVENT_ALARM_COUNT; ++alarm) {
        WalkListed(EVENT_ALARM, alarm, serial, [alarm](CInstance* instance) {
            int32_t& counter = instance->alarms[alarm];
            // An alarm at 0 becomes -1 without firing; -1 stays -1.
            if (counter < 0)
                return;
            if (--counter == 0)
                PerformEventInstance(instance, instance, EVENT_ALARM, alarm);
        });
    }
}

void Event_KeyboardAll(int32_t key) { PerformListed(EVENT_KEYBOARD, key); }
void Event_KeyPressAll(int32_t key) { PerformListed(EVENT_KEYPRESS, key); }
void Event_KeyReleaseAll(int32_t key) { PerformListed(EVENT_KEYRELEASE, key); }
void Event_MouseAll(int32_t number) { PerformListed(EVENT_MOUSE, number); }

void Event_AsyncAll(int32_t number)
{
    const bool dispatched = (number >= 60 && number <= 64) || number == 66 || number == 67 ||
                            (number >= 69 && number <= 75);
    if (!dispatched)
        return;
    WalkListed(EVENT_OTHER, number, TakeDispatchSerial(), [number](CInstance* instance) {
        PerformEvent(instance, instance, instance->object_index, EVENT_OTHER, number);
    });
}

// ---- Mouse -----------------------------------------------------------------------

namespace {

struct MousePoint {
    float x;
    float y;
};
MousePoint g_stepMouse = {0.0f, 0.0f};

bool MouseOver(CInstance* instance)
{
    return Instance_CollisionPoint(instance, g_stepMouse.x, g_stepMouse.y, true);
}

void HeldEvents()
{
    bool any = false;
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_ButtonDown(button, 0) && !IO_ButtonPressed(button, 0))
            continue;
        any = true;
        Event_MouseAtPoint(button - 1);
        Event_MouseAll(49 + button);
    }
    if (!any)
        Event_MouseAtPoint(3);
}

void PressAndReleaseEvents()
{
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_ButtonPressed(button, 0))
            continue;
        Event_MouseAtPoint(button + 3);
        Event_MouseAll(12);
        Event_MouseAll(button + 52);
    }
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_ButtonReleased(button, 0))
            continue;
        Event_MouseAtPoint(button + 6);
        Event_MouseAll(13);
        Event_MouseAll(button + 55);
    }
}

// Tests each instance of the enter and leave objects once: bits 0-1 where
// the mouse is now (1 over, 2 not), bits 2-3 what changed since the last
// test. Visited instances take the raised counter as their serial, which
// marks them for the rest of this pass and is still older than the next
// dispatch's.
void UpdateHoverStates()
{
    const uint64_t serial = TakeDispatchSerial();
    const uint64_t visited = serial + 1;
    for (int32_t number : {int32_t(EVENT_MOUSE_ENTER), int32_t(EVENT_MOUSE_LEAVE)}) {
        WalkListed(EVENT_MOUSE, number, serial, [visited](CInstance* instance) {
            if (instance->dispatchSerial == visited)
                return;
            instance->dispatchSerial = visited;
            const int32_t now = MouseOver(instance) ? 1 : 2;
            const int32_t changed = (instance->mouseOverState & 3) ^ now;
            instance->mouseOverState = static_cast<int16_t>(changed * 4 + now);
        });
    }
}

void EnterAndLeaveEvents()
{
    UpdateHoverStates();
    WalkListed(EVENT_MOUSE, EVENT_MOUSE_ENTER, TakeDispatchSerial(), [](CInstance* instance) {
        if ((instance->mouseOverState & 0x5) == 0x5)
            PerformEventInstance(instance, instance, EVENT_MOUSE, EVENT_MOUSE_ENTER);
    });
    WalkListed(EVENT_MOUSE, EVENT_MOUSE_LEAVE, TakeDispatchSerial(), [](CInstance* instance) {
        if ((instance->mouseOverState & 0xA) == 0xA)
            PerformEventInstance(instance, instance, EVENT_MOUSE, EVENT_MOUSE_LEAVE);
    });
}

}  // namespace

void Event_MouseAtPoint(int32_t number)
{
    if (number < 0 || number >= EVENT_NUMBER_COUNT)
        return;
    WalkListed(EVENT_MOUSE, number, TakeDispatchSerial(), [number](CInstance* instance) {
        if (MouseOver(instance))
            PerformEventInstance(instance, instance, EVENT_MOUSE, number);
    });
}

void HandleMouse()
{
    ProfilerMarker marker(PROFILE_HANDLE_MOUSE);
    const bool newObjectModel = Game_NewObjectModel();
    if (newObjectModel)
        Gesture_Process();
    int32_t mouseX = 0, mouseY = 0;
    Device_MouseRoomXY(&mouseX, &mouseY, 0);
    g_stepMouse = MousePoint{static_cast<float>(mouseX), static_cast<float>(mouseY)};
    // The newer object model gives a button pressed this step its press
    // events before its held events.
    if (!newObjectModel)
        HeldEvents();
    PressAndReleaseEvents();
    if (newObjectModel)
        HeldEvents();
    EnterAndLeaveEvents();
    if (IO_WheelUp(0))
        Event_MouseAll(60);
    if (IO_WheelDown(0))
        Event_MouseAll(61);
}

// ---- Other events ----------------------------------------------------------------

namespace {

struct Box {
    float left, top, right, bottom;
};

// An instance with a sprite or a mask is tested by its bounding box, any
// other by its position.
bool HasShape(const CInstance* instance)
{
    return Sprite_GetFrameCount(instance->sprite_index) >= 0 ||
           Sprite_GetFrameCount(instance->mask_index) >= 0;
}

Box ShapeOf(CInstance* instance, bool* hasShape)
{
    *hasShape = HasShape(instance);
    if (!*hasShape)
        return Box{instance->x, instance->y, instance->x, instance->y};
    if ((instance->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, true);
    return Box{static_cast<float>(instance->bbox_left), static_cast<float>(instance->bbox_top),
               static_cast<float>(instance->bbox_right), static_cast<float>(instance->bbox_bottom)};
}

void OutsideRoomEvents(float width, float height)
{
    WalkListed(EVENT_OTHER, EVENT_OTHER_OUTSIDE, TakeDispatchSerial(), [width, height](CInstance* instance) {
        bool hasShape = false;
        const Box b = ShapeOf(instance, &hasShape);
        const bool inside = b.right >= 0 && b.left <= width && b.bottom >= 0 && b.top <= height;
        if (inside) {
            instance->flags &= ~INSTANCE_OUTSIDE_SENT;
            return;
        }
        // Once on leaving, and again only after coming back in.
        if ((instance->flags & INSTANCE_OUTSIDE_SENT) == 0)
            PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_OUTSIDE);
        instance->flags |= INSTANCE_OUTSIDE_SENT;
    });
}

void BoundaryEvents(float width, float height)
{
    WalkListed(EVENT_OTHER, EVENT_OTHER_BOUNDARY, TakeDispatchSerial(), [width, height](CInstance* instance) {
        bool hasShape = false;
        const Box b = ShapeOf(instance, &hasShape);
        if (b.left < 0 || b.right > width || b.top < 0 || b.bottom > height)
            PerformEventInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_BOUNDARY);
    });
}

// d(p) of edge i of a turned region; inside points are negative for all.
float EdgeSide(const ViewRegion& r, int32_t i, float px, float py)
{
    const int32_t j = (i + 1) & 3;
    const float ex = r.cornerX[j] - r.cornerX[i];
    const float ey = r.cornerY[j] - r.cornerY[i];
    return ex * (py - r.cornerY[i]) - ey * (px - r.cornerX[i]);
}

bool BoxOutsideRectangle(const Box& b, const ViewRegion& r)
{
    return b.right < r.left || b.left > r.right || b.bottom < r.top || b.top > r.bottom;
}

// Some edge has all four corners of the box on or beyond it.
bool BoxBeyondAnEdge(const Box& b, const ViewRegion& r)
{
    const float xs[4] = {b.left, b.right, b.right, b.left};
    const float ys[4] = {b.top, b.top, b.bottom, b.bottom};
    for (int32_t edge = 0; edge < 4; ++edge) {
        bool allBeyond = true;
        for (int32_t c = 0; c < 4 && allBeyond; ++c)
            allBeyond = EdgeSide(r, edge, xs[c], ys[c]) >= 0;
        if (allBeyond)
            return true;
    }
    return false;
}

bool BoxWithinEveryEdge(const Box& b, const ViewRegion& r)
{
    const float xs[4] = {b.left, b.right, b.right, b.left};
    const float ys[4] = {b.top, b.top, b.bottom, b.bottom};
    for (int32_t edge = 0; edge < 4; ++edge) {
        for (int32_t c = 0; c < 4; ++c) {
            if (EdgeSide(r, edge, xs[c], ys[c]) > 0)
                return false;
        }
    }
    return true;
}

bool OutsideView(CInstance* instance, const ViewRegion& r)
{
    bool hasShape = false;
    const Box b = ShapeOf(instance, &hasShape);
    if (hasShape)
        return BoxOutsideRectangle(b, r) || (r.turned && BoxBeyondAnEdge(b, r));
    const float x = instance->x, y = instance->y;
    if (x < r.left || x > r.right || y < r.top || y > r.bottom)
        return true;
    if (!r.turned)
        return false;
    for (int32_t edge = 0; edge < 4; ++edge) {
        if (EdgeSide(r, edge, x, y) >= 0)
            return true;
    }
    return false;
}

bool CrossesViewBoundary(CInstance* instance, const ViewRegion& r)
{
    bool hasShape = false;
    const Box b = ShapeOf(instance, &hasShape);
    if (!hasShape || BoxOutsideRectangle(b, r))
        return false;
    if (!r.turned)
        return !(b.left > r.left && b.right < r.right && b.top > r.top && b.bottom < r.bottom);
    return !BoxBeyondAnEdge(b, r) && !BoxWithinEveryEdge(b, r);
}

void ViewEvents()
{
    ViewRegion regions[8];
    bool shown[8];
    bool any = false;
    for (int32_t view = 0; view < 8; ++view) {
        shown[view] = Room_ViewRegion(view, &regions[view]);
        any = any || shown[view];
    }
    if (!any)
        return;
    uint64_t serial = TakeDispatchSerial();
    for (int32_t view = 0; view < 8; ++view) {
        if (!shown[view])
            continue;
        const ViewRegion& region = regions[view];
        const int32_t number = EVENT_OTHER_OUTSIDE_VIEW0 + view;
        WalkListed(EVENT_OTHER, number, serial, [&region, number](CInstance* instance) {
            if (OutsideView(instance, region))
                PerformEventInstance(instance, instance, EVENT_OTHER, number);
        });
    }
    serial = TakeDispatchSerial();
    for (int32_t view = 0; view < 8; ++view) {
        if (!shown[view])
            continue;
        const ViewRegion& region = regions[view];
        const int32_t number = EVENT_OTHER_BOUNDARY_VIEW0 + view;
        WalkListed(EVENT_OTHER, number, serial, [&region, number](CInstance* instance) {
            if (CrossesViewBoundary(instance, region))
                PerformEventInstance(instance, instance, EVENT_OTHER, number);
        });
    }
}

}  // namespace

void HandleOther()
{
    ProfilerMarker marker(PROFILE_HANDLE_OTHER);
    const CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    OutsideRoomEvents(static_cast<float>(room->width), static_cast<float>(room->height));
    BoundaryEvents(static_cast<float>(room->width), static_cast<float>(room->height));
    ViewEvents();
}
