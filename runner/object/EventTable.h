#pragma once
// Events: their numbering, the handler record `CEvent`, the per-object
// event map, and the per-event object lists and collision pairs that the
// step dispatchers and the collision pass walk.
//
// An event is a type (0 to 14) and a sub-number whose meaning depends on
// the type. After loading, every object's event map holds its own handlers
// and every inherited one, so a lookup is one probe and dispatch never
// walks parents. Main thread only.

#include <cstdint>

class CCode;
class CInstance;
class CObject;

enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_TRIGGER = 11,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};
constexpr int32_t EVENT_TYPE_COUNT = 15;
// Sub-numbers 0 to 255 have object lists.
constexpr int32_t EVENT_NUMBER_COUNT = 256;

// Sub-numbers used by the engine itself.
enum : int32_t {
    EVENT_STEP_NORMAL = 0,
    EVENT_STEP_BEGIN = 1,
    EVENT_STEP_END = 2,
    EVENT_ALARM_COUNT = 12,
    EVENT_MOUSE_ENTER = 10,
    EVENT_MOUSE_LEAVE = 11,
    EVENT_OTHER_OUTSIDE = 0,
    EVENT_OTHER_BOUNDARY = 1,
    EVENT_OTHER_NO_MORE_LIVES = 6,
    EVENT_OTHER_NO_MORE_HEALTH = 9,
    EVENT_OTHER_USER0 = 10,
    EVENT_OTHER_OUTSIDE_VIEW0 = 40,
    EVENT_OTHER_BOUNDARY_VIEW0 = 50,
    EVENT_DRAW_NORMAL = 0,
    EVENT_DRAW_GUI = 64,
};

// The current-event type of a timeline moment and of room creation code.
constexpr int32_t EVENT_TYPE_TIMELINE_MOMENT = 100000;
constexpr int32_t EVENT_TYPE_ROOM_CREATION = -2;
constexpr int32_t EVENT_TYPE_NONE = -1;

// The action-relative flag: the value of the built-in variable
// `argument_relative`, which the action built-ins read.
extern bool Argument_Relative;

// One handler: the code to run and the object that defines it. Shared by
// every object that inherits it; owned by the object table (or by a
// timeline, for moments), which deletes it with its code.
class CEvent {
public:
    CEvent() = default;
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Makes the code of the handler for `codeIndex`, only when `makeCode`
    // is set (a CODE chunk was met or compiled code is on); true.
    bool LoadFromData(int32_t codeIndex, bool makeCode);
    // Always true.
    bool Prepare() { return true; }
    // Runs the code with self and other while the action-relative flag is
    // cleared (and restored afterwards); the executor's answer.
    bool Execute(CInstance* self, CInstance* other);

    CCode* code = nullptr;  // owned; null when no code was made
    int32_t object = -1;    // index of the defining object
};

// The 64-bit key of (type, sub-number): the type in the high word, OR-ed
// with the sub-number sign-extended.
inline int64_t Event_Key(int32_t type, int32_t number)
{
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) |
           static_cast<int64_t>(number);
}

// Open-addressing map with Robin-Hood displacement: capacity a power of
// two, a 60% load bound, lookups that stop as soon as they have gone
// further than the resident's own distance, and removal by shifting the
// rest of the cluster back. Keys are hashed by `RobinHoodMap_KeyHash` of
// their type; slots with hash 0 are empty, so it never answers 0. Values are
// not owned.
template <typename Key, typename Value>
class RobinHoodMap {
public:
    struct Slot {
        Value* value;
        Key key;
        uint32_t hash;
    };

    explicit RobinHoodMap(int32_t initialCapacity);
    ~RobinHoodMap();
    RobinHoodMap(const RobinHoodMap&) = delete;
    RobinHoodMap& operator=(const RobinHoodMap&) = delete;

    Value* Find(Key key) const
    {
        const int32_t slot = FindSlot(key);
        return slot >= 0 ? slots[slot].value : nullptr;
    }
    int32_t FindSlot(Key key) const;
    // Adds the entry (the caller has checked that the key is absent).
    void Insert(Key key, Value* value);
    // Removes the entry under the key; false when there is none.
    bool Remove(Key key);
    void RemoveSlot(int32_t slot);
    // Empties the map, keeping its capacity.
    void Clear();

    int32_t Capacity() const { return capacity; }
    int32_t Count() const { return count; }
    const Slot& At(int32_t index) const { return slots[index]; }
    bool Used(int32_t index) const { return slots[index].hash != 0; }

private:
    int32_t Distance(int32_t index, uint32_t hash) const
    {
        return (index - static_cast<int32_t>(hash & static_cast<uint32_t>(mask))) & mask;
    }
    void Place(Slot carried);
    void Grow();

    Slot* slots = nullptr;
    int32_t capacity = 0;
    int32_t mask = 0;
    int32_t count = 0;
    int32_t threshold = 0;
};

// Hash of an event key: the high word of K × 0x9E3779B97F4A7C55, plus 1,
// masked to 31 bits (1 in place of 0).
uint32_t Event_KeyHash(int64_t key);
// Hash of an object index: `Hash_Int` masked to 31 bits (1 in place of 0).
uint32_t Object_IndexHash(int32_t index);

// The hash of each key type the maps are made for.
inline uint32_t RobinHoodMap_KeyHash(int64_t eventKey) { return Event_KeyHash(eventKey); }
inline uint32_t RobinHoodMap_KeyHash(int32_t objectIndex) { return Object_IndexHash(objectIndex); }

using CEventMap = RobinHoodMap<int64_t, CEvent>;
using CObjectChildMap = RobinHoodMap<int32_t, CObject>;

// One cell of the per-event object lists: the objects whose event map has
// a handler for the cell's (type, sub-number), in ascending index.
struct ObjectEventList {
    int32_t capacity;
    int32_t* objects;
};

// Indexed [type][sub-number]; the counts live beside the lists.
extern ObjectEventList ObjectLists[EVENT_TYPE_COUNT][EVENT_NUMBER_COUNT];
extern int32_t ObjectListCounts[EVENT_TYPE_COUNT][EVENT_NUMBER_COUNT];

// The objects with a handler for (type, number), or an empty list for a
// type or sub-number without lists; `count` receives their number.
const int32_t* ObjectLists_Get(int32_t type, int32_t number, int32_t* count);

// An unordered pair of objects of which at least one has a collision event
// with the other.
struct CollisionPair {
    int32_t objectA;
    int32_t objectB;
    CObject* a;
    CObject* b;
    bool active;
};
extern CollisionPair* CollisionPairs;
extern int32_t CollisionPairCount;

// Rebuilds the per-event object lists and the collision pairs from the
// object table; at game start and after an object's events or parent
// change. Objects added since are covered only from the next rebuild.
void ObjectLists_Rebuild();
// Drops the pairs that name a deleted object, whose record they point at.
void ObjectLists_ForgetObject(int32_t objectIndex);
// Frees every list and the pairs (shut-down).
void ObjectLists_Free();
