/*
 * Turns per-device press state into gesture events (tap, double tap, drag, flick, pinch and
 * rotate) once per pass. Gesture_Process frees the previous pass's event maps, refreshes the touch
 * trackers from device state and updates every live recogniser. Recognisers queue events, each
 * with a DS map of positions and a list of target instance ids. GestureDeliverEvents then runs
 * them on the targets and on every instance of objects with the matching global event. A new press
 * starts as UndecidedGesture, which hands over to TapGesture or DragGesture; taps may spawn
 * DoubleTapGesture or DragGesture, and pairs of trackers start PinchGesture or RotateGesture.
 */
#include "runner/run/Gestures.h"

#include <cmath>
#include <memory>
#include <vector>

#include "runner/core/Timing.h"
#include "runner/graphics/GuiView.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Collision.h"
#include "runner/object/Object.h"
#include "runner/platform/DesktopQueries.h"
#include "runner/run/InputState.h"
#include "runner/run/MouseMapping.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

// Read by the recognisers on every pass; Gestures_Free restores its defaults.
GestureSettings Gesture_Settings;

namespace {

// Samples kept per tracker. Older ones are overwritten, which bounds how far
// GestureRotationMovement can look back.
constexpr int kTouchRing = 64;
// Game times are divided by this to give seconds.
constexpr double kMicroseconds = 1000000.0;
constexpr double kToDegrees = 57.29578;
constexpr double kGesturePi = 3.14159265358979323846;
constexpr double kGestureTwoPi = 2.0 * kGesturePi;
// A movement below this many inches counts as none.
constexpr double kStillInches = 0.001;

// Recogniser kinds. GesturePairTaken compares kind to tell a pinch from a rotate on the same pair.
enum GestureKind { GestureUndecided, GestureTap, GestureDoubleTap, GestureDrag, GesturePinch, GestureRotate };
// The state a recogniser sets when it is done; it is then skipped and erased in the same pass.
constexpr int kGestureFinished = -1;

struct GesturePoint {
    int32_t x = 0, y = 0;
    bool operator==(const GesturePoint&) const = default;
};

struct GestureInches {
    double x = 0.0, y = 0.0;
};

double GestureLength(GestureInches v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The screen's DPI, read once per pass.
struct GestureDpi {
    // These defaults are used when the desktop reports a non-positive DPI.
    double x = 96.0, y = 96.0;
};
GestureDpi g_gestureDpi;

// Converts window pixels to inches with this pass's DPI: 192 px at 96 DPI is 2 inches.
GestureInches InchesOf(double windowX, double windowY) { return {windowX / g_gestureDpi.x, windowY / g_gestureDpi.y}; }

// ---- Touch trackers ---------------------------------------------------------------------

struct TouchSample {
    int64_t time = 0;
    GesturePoint window;
    GestureInches at;
    GestureInches speed;  // inches per second from the sample before
};

// Follows one pressed device from press to release. Two-touch gestures hold the id, which is
// unique across trackers, rather than the device number, which a later press can reuse.
struct TouchTracker {
    int32_t device = 0;
    int32_t id = 0;
    // The first sample, kept after the ring wraps; pinch detection measures movement from it.
    TouchSample start;
    TouchSample ring[kTouchRing];
    // Ring index of the latest sample, -1 before the first Add; Latest needs count > 0.
    int head = -1;
    int count = 0;
    // Set on release. The tracker stays for one more pass so two-touch gestures see the touch end,
    // then it is erased.
    bool ended = false;
    int64_t endTime = 0;

    const TouchSample& Latest() const { return ring[head]; }
    // The sample `back` before the latest (0 the latest); null past the ring.
    const TouchSample* Back(int back) const
    {
        // Wraps backwards: head 2 with back 5 gives index 61.
        return back < count ? &ring[(head - back + kTouchRing) % kTouchRing] : nullptr;
    }
    void Add(int64_t time, GesturePoint window)
    {
        TouchSample sample;
        sample.time = time;
        sample.window = window;
        sample.at = InchesOf(window.x, window.y);
        // Speed stays zero for the first sample and when time has not advanced, which avoids
        // dividing by zero.
        if (count > 0 && time > Latest().time) {
            const double seconds = double(time - Latest().time) / kMicroseconds;
            sample.speed = {(sample.at.x - Latest().at.x) / seconds, (sample.at.y - Latest().at.y) / seconds};
        }
        head = (head + 1) % kTouchRing;
        ring[head] = sample;
        if (count < kTouchRing)
            ++count;
    }
};

std::vector<TouchTracker> g_trackers;
int32_t g_trackerCounter = 0;

bool GestureDeviceDown(int32_t device) { return IO_ButtonDown(MOUSE_LEFT, device); }
GesturePoint GestureDevicePoint(int32_t device) { return {IO_Step.windowX[device], IO_Step.windowY[device]}; }

const TouchTracker* GestureFindTracker(int32_t id)
{
    for (const TouchTracker& tracker : g_trackers)
        if (tracker.id == id)
            return &tracker;
    return nullptr;
}

void GestureUpdateTrackers(int64_t now)
{
    // Trackers that ended last pass go first; those ending now stay until the next pass.
    std::erase_if(g_trackers, [](const TouchTracker& tracker) { return tracker.ended; });
    for (TouchTracker& tracker : g_trackers) {
        // A tracker follows its device until the device's left button is up.
        if (GestureDeviceDown(tracker.device)) {
            tracker.Add(now, GestureDevicePoint(tracker.device));
        } else {
            tracker.ended = true;
            tracker.endTime = now;
        }
    }
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device) {
        if (!GestureDeviceDown(device))
            continue;
        bool tracked = false;
        for (const TouchTracker& tracker : g_trackers)
            tracked = tracked || tracker.device == device;
        if (tracked)
            continue;
        TouchTracker tracker;
        tracker.device = device;
        // Ids come from a counter that is never reset, so they do not repeat within a run.
        tracker.id = g_trackerCounter++;
        tracker.Add(now, GestureDevicePoint(device));
        tracker.start = tracker.Latest();
        g_trackers.push_back(tracker);
    }
}

// ---- Events -----------------------------------------------------------------------------

struct GestureQueued {
    // The event number, its DS map (never -1 once queued) and the instance ids to run it on.
    int32_t sub = 0;
    int32_t map = -1;
    std::vector<int32_t> targets;
};

// Filled by recognisers during the update loop and emptied by GestureDeliverEvents in the same
// pass.
std::vector<GestureQueued> g_queued;
// The maps of the last pass's events, freed at the start of the next.
std::vector<int32_t> g_deliveredMaps;
// Instances made after this serial were created during the pass.
uint64_t g_passSerial = 0;

// Such instances are skipped both when targets are gathered and when events run.
bool GestureMadeDuringPass(const CInstance* instance) { return instance->dispatchSerial > g_passSerial; }

// The instances of objects with gesture event `sub` whose mask holds the
// window point (through the room mapping); with `append` the ids already
// in `list` stay and are not repeated.
void GestureInstancesAtPoint(int32_t sub, GesturePoint point, std::vector<int32_t>* list, bool append)
{
    // Without append the list is rebuilt; with it, duplicate ids are filtered by a linear scan.
    if (!append)
        list->clear();
    int32_t roomX = 0, roomY = 0;
    // The window point is mapped once into room coordinates for all the hit tests below.
    Window_WindowToRoom(point.x, point.y, &roomX, &roomY);
    for (int32_t i = 0; i < ObjectListCounts[EVENT_GESTURE][sub]; ++i) {
        CObject* object = Object_FindByIndex(ObjectLists[EVENT_GESTURE][sub].objects[i]);
        if (object == nullptr)
            continue;
        for (ObjectInstanceNode* node = object->instances.first; node != nullptr; node = node->next) {
            CInstance* instance = node->instance;
            if (!instance->IsLive() || GestureMadeDuringPass(instance))
                continue;
            if (!Instance_CollisionPoint(instance, float(roomX), float(roomY), true))
                continue;
            bool listed = false;
            for (int32_t id : *list)
                listed = listed || id == instance->id;
            if (!listed)
                list->push_back(instance->id);
        }
    }
}

void GestureQueue(int32_t sub, int32_t map, std::vector<int32_t> targets)
{
    // A map of -1 means no object listens, so the event is dropped rather than queued.
    if (map < 0)
        return;
    g_queued.push_back(GestureQueued{sub, map, std::move(targets)});
}

void GesturePerform(CInstance* instance, int32_t number)
{
    // Ids are looked up again at delivery, so an instance destroyed by an earlier event yields
    // null or a non-live instance and is skipped.
    if (instance != nullptr && instance->IsLive() && !GestureMadeDuringPass(instance))
        PerformEventInstance(instance, instance, EVENT_GESTURE, number);
}

void GestureDeliverEvents()
{
    for (const GestureQueued& event : g_queued) {
        // Scripts read the event's map through AsyncLoadMap.eventData while the event runs; it is
        // reset to -1 afterwards.
        AsyncLoadMap.eventData = event.map;
        for (int32_t id : event.targets)
            GesturePerform(Instance_FindById(id), event.sub);
        // Global events run on every live instance of the listening objects, whether or not it was
        // hit.
        const int32_t global = GESTURE_GLOBAL + event.sub;
        for (int32_t i = 0; i < ObjectListCounts[EVENT_GESTURE][global]; ++i) {
            CObject* object = Object_FindByIndex(ObjectLists[EVENT_GESTURE][global].objects[i]);
            for (ObjectInstanceNode* node = object != nullptr ? object->instances.first : nullptr; node != nullptr;) {
                // next is taken before the event runs, so the walk does not read the node again
                // after the event.
                ObjectInstanceNode* next = node->next;
                GesturePerform(node->instance, global);
                node = next;
            }
        }
        AsyncLoadMap.eventData = -1;
        // Maps stay alive until the next pass's GestureFreeMaps rather than being freed here.
        g_deliveredMaps.push_back(event.map);
    }
    g_queued.clear();
}

void GestureFreeMaps()
{
    for (int32_t map : g_deliveredMaps)
        DsMap_DestroySlot(map);
    g_deliveredMaps.clear();
}

// ---- Positions in the three spaces ------------------------------------------------------

struct GestureSpaces {
    double roomX, roomY, guiX, guiY;
};

GestureSpaces GestureSpacesOf(GesturePoint point, int32_t viewSlot)
{
    int32_t roomX = 0, roomY = 0;
    // The given view is used when it is valid; otherwise, or when there is no view, the room
    // mapping is used.
    if (viewSlot < 0 || !Window_WindowToView(viewSlot, point.x, point.y, &roomX, &roomY))
        Window_WindowToRoom(point.x, point.y, &roomX, &roomY);
    const float* m = GUI.inverseView;
    const auto x = float(point.x), y = float(point.y);
    // The GUI position applies the column-major 4×4 inverse view matrix to (x, y, 0, 1).
    return {double(roomX), double(roomY), double(x * m[0] + y * m[4] + m[12]), double(x * m[1] + y * m[5] + m[13])};
}

// Whether any object has a gesture event: without one nothing a gesture
// does can be seen, and no map is made.
bool g_gestureListeners = false;

bool GestureAnyListener()
{
    // Covers every gesture event from GESTURE_TAP to GESTURE_ROTATE_END, plus each one's global
    // counterpart.
    for (int32_t sub = GESTURE_TAP; sub <= GESTURE_ROTATE_END; ++sub)
        if (ObjectListCounts[EVENT_GESTURE][sub] > 0 || ObjectListCounts[EVENT_GESTURE][GESTURE_GLOBAL + sub] > 0)
            return true;
    return false;
}

// Returns -1 when nothing listens. GesturePut and GestureQueue then ignore it, so no maps are made
// or left behind.
int32_t GestureNewMap() { return g_gestureListeners ? DsMap_CreateWithEntries(0) : -1; }

void GesturePut(int32_t map, const char* key, double value)
{
    if (map >= 0)
        DsMap_InsertReal(map, key, value);
}

// ---- The recognisers ----------------------------------------------------------------------

int32_t g_gestureCounter = 0;

class Gesture {
public:
    // Ids count up across all recognisers and appear in every event map under "gesture".
    explicit Gesture(int kind, int64_t now) : id(g_gestureCounter++), kind(kind), startTime(now), lastUpdate(now) {}
    virtual ~Gesture() = default;
    virtual void Update(int64_t now) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTouch(int32_t) const { return false; }
    virtual int FingerCount() const = 0;

    int32_t id;
    int kind;
    // 0 when new; subclasses use their own positive states and set kGestureFinished when done.
    int state = 0;
    int64_t startTime;
    // Set by Gesture_Process after each Update. Inside Update it therefore holds the previous
    // pass's time, or the creation time in the pass the recogniser is made.
    int64_t lastUpdate;
    // Instance ids collected at the start and reused for each later event of the same gesture.
    std::vector<int32_t> targets;
};

std::vector<std::unique_ptr<Gesture>> g_gestures;

void AddGesture(std::unique_ptr<Gesture> gesture) { g_gestures.push_back(std::move(gesture)); }

class SingleFingerGesture : public Gesture {
public:
    SingleFingerGesture(int kind, int32_t device, GesturePoint start, GesturePoint current, int64_t now)
        : Gesture(kind, now), device(device), current(current), previous(current), start(start)
    {
    }

    // Position updates only while the device is down; after release, current, previous and
    // difference keep the last held step.
    void Update(int64_t now) final
    {
        if (GestureDeviceDown(device))
            Track(now);
        Recognise(now);
    }
    bool UsesDevice(int32_t d) const final { return d == device; }
    int FingerCount() const final { return 1; }

protected:
    virtual void Recognise(int64_t now) = 0;

    bool Down() const { return GestureDeviceDown(device); }
    // Inches of the last step only, not of the whole movement.
    double StepInches() const { return GestureLength(InchesOf(difference.x, difference.y)); }
    double InchesFromStart() const { return GestureLength(InchesOf(current.x - start.x, current.y - start.y)); }
    // Both limits count: holding past dragTime ends this even without movement, since the time is
    // measured from this recogniser's start.
    bool HeldLike(int64_t now) const
    {
        return now - startTime <= Gesture_Settings.dragTime && StepInches() <= Gesture_Settings.dragDistance;
    }

    // The event's map at `point`, with `before` as the previous point.
    int32_t EventMap(GesturePoint point, GesturePoint before) const
    {
        const int32_t map = GestureNewMap();
        // Positions in room (or view), raw window and GUI space for the point, the point before it
        // and the start; each diff key is now minus before.
        const GestureSpaces now = GestureSpacesOf(point, viewSlot), was = GestureSpacesOf(before, viewSlot), from = GestureSpacesOf(start, viewSlot);
        GesturePut(map, "gesture", id);
        GesturePut(map, "touch", device);
        GesturePut(map, "posX", now.roomX);
        GesturePut(map, "posY", now.roomY);
        GesturePut(map, "rawposX", point.x);
        GesturePut(map, "rawposY", point.y);
        GesturePut(map, "guiposX", now.guiX);
        GesturePut(map, "guiposY", now.guiY);
        GesturePut(map, "diffX", now.roomX - was.roomX);
        GesturePut(map, "diffY", now.roomY - was.roomY);
        GesturePut(map, "rawdiffX", point.x - before.x);
        GesturePut(map, "rawdiffY", point.y - before.y);
        GesturePut(map, "guidiffX", now.guiX - was.guiX);
        GesturePut(map, "guidiffY", now.guiY - was.guiY);
        GesturePut(map, "rawstartposX", start.x);
        GesturePut(map, "rawstartposY", start.y);
        GesturePut(map, "guistartposX", from.guiX);
        GesturePut(map, "guistartposY", from.guiY);
        GesturePut(map, "viewstartposX", from.roomX);
        GesturePut(map, "viewstartposY", from.roomY);
        return map;
    }

    // Tap targets are gathered fresh at the tap point each time rather than taken from targets.
    void QueueTap(GesturePoint at, int32_t count)
    {
        const int32_t map = EventMap(at, previous);
        GesturePut(map, "tapcount", count);
        std::vector<int32_t> list;
        GestureInstancesAtPoint(GESTURE_TAP, at, &list, false);
        GestureQueue(GESTURE_TAP, map, std::move(list));
    }

    int32_t device;
    int32_t viewSlot = -1;
    // A new recogniser starts with previous equal to current and difference zero.
    GesturePoint current, previous, difference, start;
    double speed = 0.0;  // inches per second over the last step

private:
    void Track(int64_t now)
    {
        previous = current;
        current = GestureDevicePoint(device);
        difference = {current.x - previous.x, current.y - previous.y};
        const double seconds = double(now - lastUpdate) / kMicroseconds;
        // In the pass a recogniser is made, lastUpdate equals now, so speed is 0.
        speed = seconds > 0.0 ? StepInches() / seconds : 0.0;
        // The view is fixed at the first tracked point and looked up again only while it stays -1.
        if (viewSlot == -1)
            viewSlot = Window_ViewAtPoint(current.x, current.y);
    }
};

class DragGesture final : public SingleFingerGesture {
public:
    DragGesture(int32_t device, GesturePoint start, GesturePoint current, int64_t now)
        : SingleFingerGesture(GestureDrag, device, start, current, now)
    {
    }

private:
    void Recognise(int64_t now) override
    {
        // First call: one target list is built at the start point for all four drag events, with
        // duplicates removed, and drag start is queued with zero diffs.
        if (state == 0) {
            GestureInstancesAtPoint(GESTURE_DRAG_START, start, &targets, false);
            for (int32_t sub : {GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK})
                GestureInstancesAtPoint(sub, start, &targets, true);
            GestureQueue(GESTURE_DRAG_START, EventMap(start, start), targets);
            state = 1;
            return;
        }
        if (Down()) {
            // Dragging is queued only in passes with movement.
            if (difference.x != 0 || difference.y != 0)
                GestureQueue(GESTURE_DRAGGING, EventMap(current, previous), targets);
            return;
        }
        // Each pixel speed is truncated to whole pixels per second.
        const double seconds = double(now - lastUpdate) / kMicroseconds;
        double flickSpeed = 0.0;
        // For example, a last step of 10 px over a 0.016 s pass gives 625 px/s, which is 6.51 in/s
        // at 96 DPI, compared with flickSpeed.
        if (seconds > 0.0) {
            const double pixelsX = std::trunc(difference.x / seconds), pixelsY = std::trunc(difference.y / seconds);
            flickSpeed = GestureLength(InchesOf(pixelsX, pixelsY));
        }
        const bool flick = flickSpeed > Gesture_Settings.flickSpeed;
        const int32_t map = EventMap(current, previous);
        GesturePut(map, "isflick", flick ? 1.0 : 0.0);
        GestureQueue(GESTURE_DRAG_END, map, targets);
        if (flick) {
            // Flick goes to the drag's targets plus any instances with a flick event under the
            // release point.
            std::vector<int32_t> flickTargets = targets;
            GestureInstancesAtPoint(GESTURE_FLICK, current, &flickTargets, true);
            GestureQueue(GESTURE_FLICK, EventMap(current, previous), std::move(flickTargets));
        }
        state = kGestureFinished;
    }
};

class DoubleTapGesture final : public SingleFingerGesture {
public:
    DoubleTapGesture(int32_t device, GesturePoint at, int64_t now)
        : SingleFingerGesture(GestureDoubleTap, device, at, at, now)
    {
    }

private:
    // Runs from the second press of a double tap; startTime is that press.
    void Recognise(int64_t now) override
    {
        if (Down()) {
            if (HeldLike(now))
                return;
            // Without tap counting, the first tap was never queued, because NotCounting made this
            // recogniser instead. It is queued now and the press continues as a drag. With
            // counting, TapGesture already reported the tap and makes the drag itself.
            if (!Gesture_Settings.tapCount) {
                AddGesture(std::make_unique<DragGesture>(device, start, current, now));
                QueueTap(start, 1);
            }
            state = kGestureFinished;
            return;
        }
        // Released while still held-like: the double tap goes to instances under the release
        // point.
        const int32_t map = EventMap(current, previous);
        std::vector<int32_t> list;
        GestureInstancesAtPoint(GESTURE_DOUBLE_TAP, current, &list, false);
        GestureQueue(GESTURE_DOUBLE_TAP, map, std::move(list));
        state = kGestureFinished;
    }
};

class TapGesture final : public SingleFingerGesture {
public:
    TapGesture(int32_t device, GesturePoint start, GesturePoint current, int64_t now)
        : SingleFingerGesture(GestureTap, device, start, current, now)
    {
    }

private:
    void Recognise(int64_t now) override
    {
        // With tapCount on, every tap is reported with a running count; with it off, a tap waits
        // for a possible second press.
        if (Gesture_Settings.tapCount)
            Counting(now);
        else
            NotCounting(now);
    }

    void Counting(int64_t now)
    {
        // State 0: the release that made this recogniser is tap 1. State 1 waits for another
        // press, and state 2 waits for that press's release.
        if (state == 0) {
            tapCount = 1;
            QueueTap(current, 1);
            lastTap = now;
            state = 1;
        } else if (state == 1) {
            // A gap since the last tap longer than doubleTapTime ends the sequence.
            if (now - lastTap > Gesture_Settings.doubleTapTime) {
                state = kGestureFinished;
            } else if (Down()) {
                // The new press must land within doubleTapDistance inches of the first press.
                if (InchesFromStart() < Gesture_Settings.doubleTapDistance) {
                    lastTap = now;
                    state = 2;
                    // Only the second press spawns a DoubleTapGesture; later presses just count.
                    if (tapCount == 1)
                        AddGesture(std::make_unique<DoubleTapGesture>(device, current, now));
                } else {
                    // A press too far away ends this, and the device is then free for a new
                    // UndecidedGesture.
                    state = kGestureFinished;
                }
            }
        } else if (Down()) {
            // Held past dragTime since the press, or moved past dragDistance, the press becomes a
            // drag.
            if (now - lastTap > Gesture_Settings.dragTime || StepInches() > Gesture_Settings.dragDistance) {
                AddGesture(std::make_unique<DragGesture>(device, start, current, now));
                state = kGestureFinished;
            }
        } else {
            // Three quick taps queue tapcount 1, 2 and 3; the DoubleTapGesture made at the second
            // press reports the double tap separately.
            ++tapCount;
            QueueTap(current, tapCount);
            lastTap = now;
            state = 1;
        }
    }

    // Without counting a tap waits to see whether a second one follows.
    void NotCounting(int64_t now)
    {
        const bool inTime = now - startTime <= Gesture_Settings.doubleTapTime;
        // Still up and still in time: keep waiting.
        if (inTime && !Down())
            return;
        // A press in time and near makes a double tap and no single tap is queued. A press far
        // away, or running out of time, queues one tap at the current point.
        if (inTime && InchesFromStart() < Gesture_Settings.doubleTapDistance) {
            AddGesture(std::make_unique<DoubleTapGesture>(device, current, now));
        } else {
            QueueTap(current, 1);
        }
        state = kGestureFinished;
    }

    int32_t tapCount = 0;
    int64_t lastTap = 0;
};

// Every new press starts here. A release while held-like becomes a TapGesture; holding too long or
// moving becomes a DragGesture.
class UndecidedGesture final : public SingleFingerGesture {
public:
    UndecidedGesture(int32_t device, GesturePoint at, int64_t now)
        : SingleFingerGesture(GestureUndecided, device, at, at, now)
    {
    }

private:
    void Recognise(int64_t now) override
    {
        if (Down()) {
            if (HeldLike(now))
                return;
            // The replacement runs in this same pass, because Gesture_Process's indexed loop
            // reaches gestures added during it.
            AddGesture(std::make_unique<DragGesture>(device, start, current, now));
        } else {
            AddGesture(std::make_unique<TapGesture>(device, start, current, now));
        }
        state = kGestureFinished;
    }
};

// ---- Two touches ----------------------------------------------------------------------------

double GestureVectorAngle(GestureInches v)
{
    // A zero-length vector has angle 0.
    const double length = GestureLength(v);
    if (length <= 0.0)
        return 0.0;
    // Clamped because rounding can push x/length past ±1. The result lies in [0, 2π): (0, -1)
    // gives 3π/2.
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, v.x / length)));
    return v.y < 0.0 ? kGestureTwoPi - angle : angle;
}

// A step from 0.1 to 6.2 rad is 6.1, which wraps to about -0.18.
double GestureWrapAngle(double angle)
{
    while (angle > kGesturePi)
        angle -= kGestureTwoPi;
    while (angle < -kGesturePi)
        angle += kGestureTwoPi;
    return angle;
}

class TwoTouchGesture : public Gesture {
public:
    // Holds tracker ids, not devices. Trackers are looked up again on each call because elements
    // of g_trackers move when trackers are erased or added.
    TwoTouchGesture(int kind, int32_t first, int32_t second, int64_t now) : Gesture(kind, now), touch1(first), touch2(second)
    {
    }

    bool UsesDevice(int32_t device) const final
    {
        const TouchTracker* a = GestureFindTracker(touch1);
        const TouchTracker* b = GestureFindTracker(touch2);
        // Once both trackers are erased, the gesture no longer claims any device.
        return (a != nullptr && a->device == device) || (b != nullptr && b->device == device);
    }
    bool UsesTouch(int32_t touch) const final { return touch == touch1 || touch == touch2; }
    int FingerCount() const final { return 2; }

    int32_t touch1, touch2;

protected:
    // Both trackers while neither ended; null otherwise.
    bool Find(const TouchTracker** a, const TouchTracker** b) const
    {
        *a = GestureFindTracker(touch1);
        *b = GestureFindTracker(touch2);
        // The out parameters are set even when this returns false, so end events can use whichever
        // tracker remains.
        return *a != nullptr && *b != nullptr && !(*a)->ended && !(*b)->ended;
    }

    void Begin(const TouchTracker& a, const TouchTracker& b, const int32_t (&subs)[4], int subCount)
    {
        // The midpoint, in integer window pixels, is fixed here and reported unchanged for the
        // whole gesture.
        midpoint = {(a.Latest().window.x + b.Latest().window.x) / 2, (a.Latest().window.y + b.Latest().window.y) / 2};
        for (int i = 0; i < subCount; ++i)
            GestureInstancesAtPoint(subs[i], midpoint, &targets, i > 0);
        viewSlot = Window_ViewAtPoint(midpoint.x, midpoint.y);
    }

    // The keys both two-touch maps share; `mid` names the midpoint keys.
    int32_t EventMap(const TouchTracker* a, const TouchTracker* b, const char* const (&mid)[6]) const
    {
        const int32_t map = GestureNewMap();
        GesturePut(map, "gesture", id);
        GesturePut(map, "touch1", a != nullptr ? a->device : -1);
        GesturePut(map, "touch2", b != nullptr ? b->device : -1);
        const char* const keys[2][6] = {{"posX1", "posY1", "rawposX1", "rawposY1", "guiposX1", "guiposY1"},
                                        {"posX2", "posY2", "rawposX2", "rawposY2", "guiposX2", "guiposY2"}};
        const TouchTracker* trackers[2] = {a, b};
        for (int t = 0; t < 2; ++t) {
            // A missing tracker reports the midpoint in its place.
            const GesturePoint point = trackers[t] != nullptr ? trackers[t]->Latest().window : midpoint;
            PutPoint(map, keys[t], point);
        }
        PutPoint(map, mid, midpoint);
        return map;
    }

    GesturePoint midpoint;
    int32_t viewSlot = -1;

private:
    void PutPoint(int32_t map, const char* const (&keys)[6], GesturePoint point) const
    {
        const GestureSpaces s = GestureSpacesOf(point, viewSlot);
        GesturePut(map, keys[0], s.roomX);
        GesturePut(map, keys[1], s.roomY);
        GesturePut(map, keys[2], point.x);
        GesturePut(map, keys[3], point.y);
        GesturePut(map, keys[4], s.guiX);
        GesturePut(map, keys[5], s.guiY);
    }
};

GestureInches TouchBetween(const TouchTracker& a, const TouchTracker& b)
{
    return {b.Latest().at.x - a.Latest().at.x, b.Latest().at.y - a.Latest().at.y};
}

bool TouchMovedLastSample(const TouchTracker& t)
{
    const TouchSample* before = t.Back(1);
    // False when there is only one sample.
    return before != nullptr && !(before->window == t.Latest().window);
}

constexpr const char* kPinchMid[6] = {"midpointX",    "midpointY",    "rawmidpointX",
                                      "rawmidpointY", "guimidpointX", "guimidpointY"};
constexpr const char* kRotateMid[6] = {"pivotX", "pivotY", "rawpivotX", "rawpivotY", "guipivotX", "guipivotY"};

class PinchGesture final : public TwoTouchGesture {
public:
    PinchGesture(int32_t first, int32_t second, int64_t now) : TwoTouchGesture(GesturePinch, first, second, now) {}

    void Update(int64_t) override
    {
        const TouchTracker *a = nullptr, *b = nullptr;
        const bool live = Find(&a, &b);
        // State 0: starting needs both touches live; otherwise the gesture finishes without any
        // event.
        if (state == 0) {
            if (!live) {
                state = kGestureFinished;
                return;
            }
            Begin(*a, *b, {GESTURE_PINCH_IN, GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END}, 4);
            startDistance = lastDistance = GestureLength(TouchBetween(*a, *b));
            QueueScaled(GESTURE_PINCH_START, a, b, 1.0, 1.0);
            state = 1;
            return;
        }
        if (!live) {
            // Either touch ending or vanishing sends pinch end with both scales at 1.
            QueueScaled(GESTURE_PINCH_END, a, b, 1.0, 1.0);
            state = kGestureFinished;
            return;
        }
        // Skipped unless at least one touch moved in its last sample.
        if (!TouchMovedLastSample(*a) && !TouchMovedLastSample(*b))
            return;
        const double distance = GestureLength(TouchBetween(*a, *b));
        // relative compares with the last distance and absolute with the start. Start 2 in, then
        // 2.5 in gives 1.25 and 1.25 (out); then 2 in gives 0.8 (in) and 1.0.
        const double relative = lastDistance > 0.0 ? distance / lastDistance : 1.0;
        const double absolute = startDistance > 0.0 ? distance / startDistance : 1.0;
        lastDistance = distance;
        if (relative > 1.0)
            QueueScaled(GESTURE_PINCH_OUT, a, b, relative, absolute);
        else if (relative < 1.0)
            QueueScaled(GESTURE_PINCH_IN, a, b, relative, absolute);
    }

private:
    void QueueScaled(int32_t sub, const TouchTracker* a, const TouchTracker* b, double relative, double absolute)
    {
        const int32_t map = EventMap(a, b, kPinchMid);
        GesturePut(map, "relativescale", relative);
        GesturePut(map, "absolutescale", absolute);
        GestureQueue(sub, map, targets);
    }

    double startDistance = 0.0, lastDistance = 0.0;
};

class RotateGesture final : public TwoTouchGesture {
public:
    RotateGesture(int32_t first, int32_t second, int64_t now) : TwoTouchGesture(GestureRotate, first, second, now) {}

    void Update(int64_t) override
    {
        const TouchTracker *a = nullptr, *b = nullptr;
        const bool live = Find(&a, &b);
        if (state == 0) {
            if (!live) {
                state = kGestureFinished;
                return;
            }
            // Three subs are used; the fourth entry only fills the array type.
            Begin(*a, *b, {GESTURE_ROTATING, GESTURE_ROTATE_START, GESTURE_ROTATE_END, 0}, 3);
            lastAngle = GestureVectorAngle(TouchBetween(*a, *b));
            QueueAngles(GESTURE_ROTATE_START, a, b, 0.0, 0.0);
            state = 1;
            return;
        }
        if (!live) {
            // The end event reports no step and the total turn in degrees.
            QueueAngles(GESTURE_ROTATE_END, a, b, 0.0, accumulated * kToDegrees);
            state = kGestureFinished;
            return;
        }
        const GestureInches v = TouchBetween(*a, *b);
        if (GestureLength(v) <= 0.0)
            return;
        const double angle = GestureVectorAngle(v);
        // The exact same angle queues nothing.
        if (angle == lastAngle)
            return;
        // Steps are wrapped so that crossing the 0/2π line reads as a small turn.
        const double step = GestureWrapAngle(angle - lastAngle);
        accumulated += step;
        lastAngle = angle;
        QueueAngles(GESTURE_ROTATING, a, b, step * kToDegrees, accumulated * kToDegrees);
    }

private:
    void QueueAngles(int32_t sub, const TouchTracker* a, const TouchTracker* b, double relative, double absolute)
    {
        const int32_t map = EventMap(a, b, kRotateMid);
        GesturePut(map, "relativeangle", relative);
        GesturePut(map, "absoluteangle", absolute);
        GestureQueue(sub, map, targets);
    }

    double lastAngle = 0.0, accumulated = 0.0;
};

// ---- Starting gestures ----------------------------------------------------------------------

void GestureStartUndecided(int64_t now)
{
    // Each pressed device that no gesture claims gets an UndecidedGesture, whose first Update
    // comes next pass.
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device) {
        if (!GestureDeviceDown(device))
            continue;
        bool used = false;
        for (const auto& gesture : g_gestures)
            used = used || gesture->UsesDevice(device);
        if (!used)
            AddGesture(std::make_unique<UndecidedGesture>(device, GestureDevicePoint(device), now));
    }
}

// Skip a pair that a gesture of `kind` already follows, or of which a
// two-touch gesture follows exactly one.
bool GesturePairTaken(const TouchTracker& a, const TouchTracker& b, int kind)
{
    for (const auto& gesture : g_gestures) {
        if (gesture->FingerCount() != 2)
            continue;
        const bool usesA = gesture->UsesTouch(a.id), usesB = gesture->UsesTouch(b.id);
        // One pair can therefore have both a pinch and a rotate, but a touch already paired with
        // another touch is not paired again.
        if ((usesA && usesB && gesture->kind == kind) || usesA != usesB)
            return true;
    }
    return false;
}

bool GesturePinchMovement(const TouchTracker& a, const TouchTracker& b)
{
    // Movement of each touch since its first sample.
    const GestureInches d1{a.Latest().at.x - a.start.at.x, a.Latest().at.y - a.start.at.y};
    const GestureInches d2{b.Latest().at.x - b.start.at.x, b.Latest().at.y - b.start.at.y};
    const double l1 = GestureLength(d1), l2 = GestureLength(d2);
    // Neither touch has moved more than pinchDistance inches.
    if (l1 <= Gesture_Settings.pinchDistance && l2 <= Gesture_Settings.pinchDistance)
        return false;
    const GestureInches between = TouchBetween(a, b);
    const double span = GestureLength(between);
    if (span <= 0.0)
        return false;
    // Unit vector from a to b. a1 is the cosine between a's movement and b's direction, and a2 the
    // cosine between b's movement and a's direction.
    const GestureInches u{between.x / span, between.y / span};
    // Angles in the settings are degrees. For example, pinchAngleTowards 45 gives 0.707: a value
    // above it is within 45° of straight at the other touch, and a value below
    // -cos(pinchAngleAway) is near straight away.
    const double towards = std::cos(Gesture_Settings.pinchAngleTowards / kToDegrees);
    const double away = std::cos(Gesture_Settings.pinchAngleAway / kToDegrees);
    const auto outside = [towards, away](double along) { return along > towards || along < -away; };
    const double a1 = l1 >= kStillInches ? (d1.x * u.x + d1.y * u.y) / l1 : 0.0;
    const double a2 = l2 >= kStillInches ? -(d2.x * u.x + d2.y * u.y) / l2 : 0.0;
    // With one touch still, only the other's direction counts.
    if (l1 < kStillInches)
        return outside(a2);
    if (l2 < kStillInches)
        return outside(a1);
    // When both move, their movements must point roughly opposite, within oppositeAngle of 180°,
    // and at least one must head towards or away.
    const double opposite = (d1.x * d2.x + d1.y * d2.y) / (l1 * l2);
    return opposite < -std::cos(Gesture_Settings.oppositeAngle / kToDegrees) && (outside(a1) || outside(a2));
}

// Walks both trackers back from their latest samples, always stepping in
// the one whose current sample is newer, summing the turns of the line
// between them, until the rotate time is covered or the turn changes sign.
bool GestureRotationMovement(const TouchTracker& a, const TouchTracker& b, int64_t now)
{
    // Samples older than now minus rotateTime end the walk.
    const int64_t oldest = now - Gesture_Settings.rotateTime;
    int backA = 0, backB = 0;
    const auto line = [&](int ia, int ib) {
        const TouchSample* sa = a.Back(ia);
        const TouchSample* sb = b.Back(ib);
        return GestureVectorAngle({sb->at.x - sa->at.x, sb->at.y - sa->at.y});
    };
    double angle = line(0, 0), sum = 0.0;
    for (;;) {
        // Steps back the touch whose current sample is newer, so the two stay close in time.
        const bool stepA = a.Back(backA)->time >= b.Back(backB)->time;
        const int nextA = backA + (stepA ? 1 : 0), nextB = backB + (stepA ? 0 : 1);
        const TouchSample* next = stepA ? a.Back(nextA) : b.Back(nextB);
        // A ring that runs out before covering rotateTime means too little history, so there is no
        // rotation.
        if (next == nullptr)
            return false;
        if (next->time < oldest)
            break;
        const double older = line(nextA, nextB);
        // Each turn is the newer angle minus the older one, wrapped to ±π.
        const double total = sum + GestureWrapAngle(angle - older);
        if ((sum > 0.0 && total < 0.0) || (sum < 0.0 && total > 0.0))
            return false;
        sum = total;
        angle = older;
        backA = nextA;
        backB = nextB;
    }
    // The total turn must exceed rotateAngle degrees.
    return std::fabs(sum) > Gesture_Settings.rotateAngle / kToDegrees;
}

template <typename Detect, typename Make>
void GestureDetectPairs(int kind, Detect detect, Make make)
{
    // Every pair of live trackers is checked once, in tracker order; a new recogniser first
    // updates next pass.
    for (size_t i = 0; i < g_trackers.size(); ++i) {
        for (size_t j = i + 1; j < g_trackers.size(); ++j) {
            const TouchTracker& a = g_trackers[i];
            const TouchTracker& b = g_trackers[j];
            if (a.ended || b.ended || GesturePairTaken(a, b, kind) || !detect(a, b))
                continue;
            AddGesture(make(a.id, b.id));
        }
    }
}

}  // namespace

void Gesture_Process()
{
    // Maps from last pass's events are freed first; scripts could read them until now.
    GestureFreeMaps();
    const int64_t now = Timing_GameTime();
    // g_passSerial takes the counter's value from before the increment.
    g_passSerial = InstanceDispatchCounter++;
    // Checked once per pass; with no listener, no maps are made and nothing is queued.
    g_gestureListeners = GestureAnyListener();
    g_gestureDpi = {double(Desktop_DpiX()), double(Desktop_DpiY())};
    if (g_gestureDpi.x <= 0.0 || g_gestureDpi.y <= 0.0)
        g_gestureDpi = GestureDpi{};
    GestureUpdateTrackers(now);
    // An indexed loop, because Update may add recognisers, which are then updated in this pass
    // too. The vector holds unique_ptrs, so gesture stays valid when the vector grows.
    for (size_t i = 0; i < g_gestures.size(); ++i) {
        Gesture* gesture = g_gestures[i].get();
        if (gesture->state == kGestureFinished)
            continue;
        gesture->Update(now);
        gesture->lastUpdate = now;
    }
    // Events run after every recogniser has updated, in queue order.
    GestureDeliverEvents();
    std::erase_if(g_gestures, [](const std::unique_ptr<Gesture>& g) { return g->state == kGestureFinished; });
    // Runs after finished recognisers are erased, so a device freed this pass gets a new
    // UndecidedGesture at once.
    GestureStartUndecided(now);
    GestureDetectPairs(GesturePinch, GesturePinchMovement,
                [now](int32_t a, int32_t b) { return std::make_unique<PinchGesture>(a, b, now); });
    GestureDetectPairs(GestureRotate, [now](const TouchTracker& a, const TouchTracker& b) { return GestureRotationMovement(a, b, now); },
                [now](int32_t a, int32_t b) { return std::make_unique<RotateGesture>(a, b, now); });
}

void Gestures_Free()
{
    // Events that were never delivered still own their maps.
    for (const GestureQueued& event : g_queued)
        DsMap_DestroySlot(event.map);
    g_queued.clear();
    GestureFreeMaps();
    g_gestures.clear();
    g_trackers.clear();
    // Settings return to their defaults; the id counters are not reset.
    Gesture_Settings = GestureSettings{};
}
