#pragma once
// Objects: the definitions instances are made from (name, parent, sprite,
// mask, depth, flags, physics settings, event map), the global object
// table, and the reader of the data file's object chunk.
//
// Each object keeps two instance lists: the instances whose object is
// exactly this one, and those of this object and all its descendants.
// Loading links parents, copies inherited handlers into each object's event
// map and spreads collision events to the descendants of the other object.
// A parent chain that loops back on itself is refused at load. Main thread
// only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/object/ChainedHash.h"
#include "runner/object/EventTable.h"

class CInstance;

// Bits of `CObject::flags`.
constexpr uint32_t OBJECT_SOLID = 0x01;
constexpr uint32_t OBJECT_VISIBLE = 0x02;
constexpr uint32_t OBJECT_PERSISTENT = 0x04;
constexpr uint32_t OBJECT_HAS_COLLISION = 0x08;      // has a collision event with some object
constexpr uint32_t OBJECT_COLLISIONS_ENABLED = 0x10;
constexpr uint32_t OBJECT_IN_TREE = 0x20;            // its instances live in the collision tree
constexpr uint32_t OBJECT_COLLISIONS_SPREAD = 0x40;  // loading only

// Object indexes from this value up are instance ids, not objects.
constexpr int32_t OBJECT_INDEX_LIMIT = 100000;

// A node of an object's instance list.
struct ObjectInstanceNode {
    ObjectInstanceNode* next;
    ObjectInstanceNode* prev;
    CInstance* instance;
};

struct ObjectInstanceList {
    ObjectInstanceNode* first = nullptr;
    ObjectInstanceNode* last = nullptr;
    int32_t count = 0;

    // Appends a node from the memory manager.
    void Append(CInstance* instance);
    // Unlinks and frees the instance's node; false when it has none here.
    bool Remove(CInstance* instance);
    // Frees every node.
    void Clear();
};

class CObject {
public:
    explicit CObject(int32_t objectIndex);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Back to the state of a new object: the name freed, both instance
    // lists emptied, the event map emptied (its capacity kept).
    void Reset();

    CEvent* GetEvent(int32_t type, int32_t number) const { return events.Find(Event_Key(type, number)); }
    bool HasEvent(int32_t type, int32_t number) const { return GetEvent(type, number) != nullptr; }
    // The entry only when this object defines it.
    CEvent* GetOwnEvent(int32_t type, int32_t number) const;
    // Adds every ancestor's handler for a key this object has none for; the
    // nearest definition wins.
    void InheritEvents();
    // Removes every entry defined by another object.
    void RemoveInheritedEvents();
    // Makes a collision event with an object cover its descendants too.
    void PropagateCollisionEvents();

    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    // True when the index is this object's parent or a further ancestor.
    bool IsDescendantOf(int32_t objectIndex) const;
    // Sets `OBJECT_IN_TREE` here and on every child, recursively, skipping
    // children that already have it or `OBJECT_HAS_COLLISION`.
    void MarkInTree();

    // Fields, in record order.
    char* name = nullptr;  // own copy, or null
    CObject* parent = nullptr;
    CObjectChildMap children{4};
    CEventMap events{8};
    float* shapePoints = nullptr;  // (x, y) pairs, system allocator
    bool usesPhysics = false;
    bool sensor = false;
    bool awake = false;
    bool kinematic = false;
    int32_t shapeKind = 0;
    int32_t collisionGroup = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float friction = 0.0f;
    int32_t shapePointCount = 0;
    ObjectInstanceList instances;
    ObjectInstanceList allInstances;  // this object's and every descendant's
    uint32_t flags = OBJECT_VISIBLE | OBJECT_COLLISIONS_ENABLED;
    int32_t sprite = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t mask = -1;
    int32_t index;

private:
    void AddChildCollisionEvents(CEvent* handler, const CObject* other);
};

// The object table: object index to `CObject`, 512 buckets.
extern ChainedHash<CObject> ObjectHash;
// The chunk's count plus one for each `Object_Add`; indexes without a
// record stay empty.
extern int32_t Object_Count;
// Bit 31 of the sprite fields that carried it, for the debug overlay.
extern uint32_t Object_MarkerWord;

CObject* Object_FindByIndex(int32_t objectIndex);
bool Object_Exists(int32_t objectIndex);
// "<undefined>" when there is no object.
const char* Object_GetName(int32_t objectIndex);
// The first object in table order named exactly `name`; -1 when none.
int32_t Object_FindByName(const char* name);
// A new empty object "__newobject<index>" with the next index.
int32_t Object_Add();
// Removes and destroys the object; its handlers stay (others may share
// them) and the count does not change.
void Object_Delete(int32_t objectIndex);
// Destroys every object and every handler the table made; count 0.
void Object_FreeAll();
// Empties both instance lists of every object.
void Object_ClearAllInstanceLists();

// What the object chunk reader needs to know of the rest of the load.
struct ObjectLoadInputs {
    int32_t bytecodeVersion = 17;
    // A CODE chunk was met in the first pass, or compiled code is on.
    bool makeCode = true;
};

// Builds the table from the OBJT chunk at [payloadOffset, payloadOffset +
// payloadSize) of the data image, then links parents and events. The
// chunk is outside input: every count and offset is checked against the
// payload and the image. A damaged chunk, or a parent chain that loops,
// leaves the table empty and answers false with the reason in `error`.
bool Object_Load(const uint8_t* image, size_t imageSize, size_t payloadOffset, size_t payloadSize,
                 const ObjectLoadInputs& inputs, std::string* error = nullptr);
// Parents, inherited events and spread collision events, in table order;
// false (and nothing linked) when a parent chain loops.
bool Object_LinkAll(std::string* error = nullptr);
// Writes "Preparing %d objects:" to the debug console; true.
bool Object_Prepare();

