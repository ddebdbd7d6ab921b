/*
 * Keeps the table of objects keyed by index and their instance lists, and loads them from the OBJT
 * chunk. `Object_Load` clears the table, reads each object record through `ObjectChunkReader` and
 * inserts it, then calls `Object_LinkAll`. That call resolves parent pointers and child maps,
 * refuses parent loops, copies inherited events down, and spreads collision handlers to the
 * descendants of the objects they name. Event handlers are shared by pointer between objects'
 * maps, so they are owned by the global `g_events` array and freed only by `Object_FreeAll`. Every
 * ancestor walk goes through `parentIndex` and the table, and is capped by `AncestorLimit`.
 */
#include "runner/object/Object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/LinkedList.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Timing.h"
#include "runner/object/Instance.h"

// Object records keyed by object index; `Object_FreeAll` deletes the values.
ChainedHash<CObject> ObjectHash(512);
// Set from the chunk's table length and bumped by `Object_Add`, even when the table has gaps, and
// never lowered by `Object_Delete`.
int32_t Object_Count = 0;
// Collects bit 31 from sprite fields read in `ReadObject`, as described there.
uint32_t Object_MarkerWord = 0;

namespace {

// Returned by `Object_GetName` for a missing or unnamed object and used in error text.
constexpr const char* kUndefinedName = "<undefined>";

// Every handler the table has made; they outlive the objects that share
// them and go with `Object_FreeAll`.
CEvent** g_events = nullptr;
int32_t g_eventCount = 0;
int32_t g_eventCapacity = 0;

void RememberEvent(CEvent* event)
{
    // Grows the array by doubling, starting at 64. If growth fails the event is not recorded and
    // the count stays as it was.
    if (g_eventCount == g_eventCapacity) {
        const int32_t capacity = g_eventCapacity > 0 ? g_eventCapacity * 2 : 64;
        if (MemoryManager_ReallocPtr(g_events, static_cast<uint32_t>(capacity) * sizeof(CEvent*),
                                     __FILE__, __LINE__) == nullptr)
            return;
        g_eventCapacity = capacity;
    }
    g_events[g_eventCount++] = event;
}

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(
        MemoryManager_Alloc(static_cast<uint32_t>(length + 1), __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The parent by index through the table, as every ancestor walk takes it;
// null for a negative index or a missing object.
CObject* ParentByIndex(const CObject* object)
{
    // Uses the stored index rather than the `parent` pointer, so it works before linking and after
    // `UnlinkParents`.
    return object->parentIndex >= 0 ? Object_FindByIndex(object->parentIndex) : nullptr;
}

// Ancestor walks stop after this many steps, so a loop made after the load
// check can never hang them: no chain of distinct objects is longer.
int32_t AncestorLimit() { return Object_Count + 1; }

}  // namespace

// ---- Instance lists ------------------------------------------------------------

void ObjectInstanceList::Append(CInstance* instance)
{
    // If the node cannot be allocated, the instance is left off the list and `count` is unchanged.
    ObjectInstanceNode* node = static_cast<ObjectInstanceNode*>(
        MemoryManager_Alloc(sizeof(ObjectInstanceNode), __FILE__, __LINE__, false));
    if (node == nullptr)
        return;
    node->instance = instance;
    LinkedList_Append(first, last, node);
    ++count;
}

bool ObjectInstanceList::Remove(CInstance* instance)
{
    // Removes only the first node for the instance, so an instance appended twice needs two calls.
    for (ObjectInstanceNode* node = first; node != nullptr; node = node->next) {
        if (node->instance != instance)
            continue;
        LinkedList_Unlink(first, last, node);
        MemoryManager_Free(node);
        --count;
        return true;
    }
    return false;
}

void ObjectInstanceList::Clear()
{
    ObjectInstanceNode* node = first;
    while (node != nullptr) {
        ObjectInstanceNode* next = node->next;
        MemoryManager_Free(node);
        node = next;
    }
    first = last = nullptr;
    count = 0;
}

// ---- Objects -------------------------------------------------------------------

CObject::CObject(int32_t objectIndex) : index(objectIndex) {}

// Does not touch `events`: its handlers are owned by `g_events`.
CObject::~CObject()
{
    MemoryManager_Free(name);
    std::free(shapePoints);
    instances.Clear();
    allInstances.Clear();
}

// Clears the event map without deleting handlers, which other objects may share.
void CObject::Reset()
{
    MemoryManager_Free(name);
    name = nullptr;
    instances.Clear();
    allInstances.Clear();
    events.Clear();
}

CEvent* CObject::GetOwnEvent(int32_t type, int32_t number) const
{
    CEvent* event = GetEvent(type, number);
    // `GetEvent` may return a handler inherited from an ancestor; this keeps only the ones that
    // came from this object's own record.
    return event != nullptr && event->object == index ? event : nullptr;
}

// Walks from the nearest ancestor outward and inserts only absent keys, so the closest definition
// wins. For example, if parent and grandparent both define the same event, the parent's handler is
// inserted and the grandparent's is skipped.
void CObject::InheritEvents()
{
    int32_t steps = 0;
    for (CObject* ancestor = ParentByIndex(this); ancestor != nullptr && steps < AncestorLimit();
         ancestor = ParentByIndex(ancestor), ++steps) {
        for (int32_t i = 0; i < ancestor->events.Capacity(); ++i) {
            if (!ancestor->events.Used(i))
                continue;
            const CEventMap::Slot& slot = ancestor->events.At(i);
            if (events.FindSlot(slot.key) < 0)
                events.Insert(slot.key, slot.value);
        }
    }
}

void CObject::RemoveInheritedEvents()
{
    // Removal shifts later entries back into the slot, so look at the same
    // slot again after each removal.
    for (int32_t i = 0; i < events.Capacity();) {
        // An entry is inherited exactly when its handler records another object's index.
        if (events.Used(i) && events.At(i).value->object != index)
            events.RemoveSlot(i);
        else
            ++i;
    }
}

void CObject::AddChildCollisionEvents(CEvent* handler, const CObject* other)
{
    for (int32_t i = 0; i < other->children.Capacity(); ++i) {
        if (!other->children.Used(i))
            continue;
        const CObject* child = other->children.At(i).value;
        // The key keeps the event type in the upper 32 bits and the object index in the lower
        // ones, as `PropagateCollisionEvents` reads it back.
        const int64_t key = Event_Key(EVENT_COLLISION, child->index);
        // An existing key, whether own or inherited, blocks both the insert and the recursion into
        // that child's subtree.
        if (events.FindSlot(key) >= 0)
            continue;
        events.Insert(key, handler);
        AddChildCollisionEvents(handler, child);
    }
}

void CObject::PropagateCollisionEvents()
{
    if ((flags & OBJECT_COLLISIONS_SPREAD) != 0)
        return;
    // Set first: the parent runs before this object, and a loop (refused at
    // load, but possible later) then ends here instead of recursing forever.
    flags |= OBJECT_COLLISIONS_SPREAD;
    if (parent != nullptr && (parent->flags & OBJECT_COLLISIONS_SPREAD) == 0)
        parent->PropagateCollisionEvents();

    // Collision targets are collected before any insert, so `events` is not modified while its
    // slots are being walked.
    struct Collected {
        CEvent* handler;
        const CObject* other;
    };
    Collected* collected = nullptr;
    int32_t collectedCount = 0;
    if (events.Count() > 0)
        collected = static_cast<Collected*>(MemoryManager_Alloc(
            static_cast<uint32_t>(events.Count()) * sizeof(Collected), __FILE__, __LINE__, false));
    for (int32_t i = 0; collected != nullptr && i < events.Capacity(); ++i) {
        if (!events.Used(i))
            continue;
        const CEventMap::Slot& slot = events.At(i);
        if ((slot.key >> 32) != EVENT_COLLISION)
            continue;
        const CObject* other = Object_FindByIndex(static_cast<int32_t>(slot.key));
        // Only targets with children need spreading.
        if (other != nullptr && other->children.Count() > 0)
            collected[collectedCount++] = Collected{slot.value, other};
    }
    for (int32_t k = 0; k < collectedCount; ++k)
        AddChildCollisionEvents(collected[k].handler, collected[k].other);
    MemoryManager_Free(collected);

    // The parent has already spread its own collisions above, so copying its collision entries
    // brings in those spread ones as well. Targets no longer in the table are skipped, and keys
    // this object already has are kept.
    if (parent != nullptr) {
        for (int32_t i = 0; i < parent->events.Capacity(); ++i) {
            if (!parent->events.Used(i))
                continue;
            const CEventMap::Slot& slot = parent->events.At(i);
            if ((slot.key >> 32) == EVENT_COLLISION && Object_Exists(static_cast<int32_t>(slot.key)) &&
                events.FindSlot(slot.key) < 0)
                events.Insert(slot.key, slot.value);
        }
    }
}

void CObject::AddInstance(CInstance* instance)
{
    // `instances` holds only this object's instances, while `allInstances` also gathers those of
    // every descendant, so each ancestor's list receives the instance too.
    instances.Append(instance);
    allInstances.Append(instance);
    int32_t steps = 0;
    for (CObject* ancestor = ParentByIndex(this); ancestor != nullptr && steps < AncestorLimit();
         ancestor = ParentByIndex(ancestor), ++steps)
        ancestor->allInstances.Append(instance);
}

void CObject::RemoveInstance(CInstance* instance)
{
    instances.Remove(instance);
    allInstances.Remove(instance);
    int32_t steps = 0;
    for (CObject* ancestor = ParentByIndex(this); ancestor != nullptr && steps < AncestorLimit();
         ancestor = ParentByIndex(ancestor), ++steps)
        ancestor->allInstances.Remove(instance);
}

// Strict: an object is not counted as its own descendant, and only ancestors reachable through the
// table are seen.
bool CObject::IsDescendantOf(int32_t objectIndex) const
{
    int32_t steps = 0;
    for (const CObject* ancestor = ParentByIndex(this); ancestor != nullptr && steps < AncestorLimit();
         ancestor = ParentByIndex(ancestor), ++steps) {
        if (ancestor->index == objectIndex)
            return true;
    }
    return false;
}

void CObject::MarkInTree()
{
    flags |= OBJECT_IN_TREE;
    for (int32_t i = 0; i < children.Capacity(); ++i) {
        if (!children.Used(i))
            continue;
        CObject* child = children.At(i).value;
        // Children already marked or flagged as having a collision are not descended into.
        if ((child->flags & (OBJECT_IN_TREE | OBJECT_HAS_COLLISION)) == 0)
            child->MarkInTree();
    }
}

// ---- The object table ----------------------------------------------------------

CObject* Object_FindByIndex(int32_t objectIndex) { return ObjectHash.Find(objectIndex); }

bool Object_Exists(int32_t objectIndex) { return Object_FindByIndex(objectIndex) != nullptr; }

const char* Object_GetName(int32_t objectIndex)
{
    const CObject* object = Object_FindByIndex(objectIndex);
    return object != nullptr && object->name != nullptr ? object->name : kUndefinedName;
}

int32_t Object_FindByName(const char* name)
{
    if (name == nullptr)
        return -1;
    // Returns the first match in table iteration order, which need not be the lowest index.
    ChainedHashIterator<CObject> it(&ObjectHash);
    for (CObject* object = it.First(); object != nullptr; object = it.Next()) {
        if (object->name != nullptr && std::strcmp(object->name, name) == 0)
            return object->index;
    }
    return -1;
}

int32_t Object_Add()
{
    // New objects take the next index after the count. For example, with 12 objects the new one is
    // 12, named `__newobject12`.
    const int32_t index = Object_Count;
    CObject* object = new CObject(index);
    char name[32];
    std::snprintf(name, sizeof(name), "__newobject%d", index);
    object->name = CopyText(name);
    ObjectHash.Insert(index, object);
    ++Object_Count;
    return index;
}

namespace {

// Takes the object's instances off every list that would outlive it: the
// ancestors' lists hold the object's and its descendants' instances, and
// no later removal could reach them through the deleted link; its own
// instances are left unbound, so that nothing frees a node through the
// deleted record.
void ReleaseInstancesOf(CObject* object)
{
    // Runs before the object leaves the table so that `ParentByIndex` still resolves this object's
    // ancestors.
    for (ObjectInstanceNode* node = object->allInstances.first; node != nullptr; node = node->next) {
        int32_t steps = 0;
        for (CObject* ancestor = ParentByIndex(object); ancestor != nullptr && steps < AncestorLimit();
             ancestor = ParentByIndex(ancestor), ++steps)
            ancestor->allInstances.Remove(node->instance);
    }
    for (ObjectInstanceNode* node = object->instances.first; node != nullptr; node = node->next) {
        CInstance* instance = node->instance;
        if (instance->object == object)
            instance->object = nullptr;
        if (instance->previousObject == object)
            instance->previousObject = nullptr;
    }
}

}  // namespace

void Object_Delete(int32_t objectIndex)
{
    CObject* object = Object_FindByIndex(objectIndex);
    if (object == nullptr)
        return;
    // Released while the record is still in the table, as the helper needs.
    ReleaseInstancesOf(object);
    ObjectHash.Delete(objectIndex);
    // Children keep their parent index but lose the pointer to the record.
    ChainedHashIterator<CObject> it(&ObjectHash);
    for (CObject* other = it.First(); other != nullptr; other = it.Next()) {
        if (other->parent == object)
            other->parent = nullptr;
        other->children.Remove(objectIndex);
    }
    ObjectLists_ForgetObject(objectIndex);
    delete object;
}

void Object_FreeAll()
{
    // Objects are deleted with the table, and handlers separately afterwards, because several
    // objects' maps may hold the same handler.
    ObjectHash.Clear(ChainedHash<CObject>::DeleteValues);
    Object_Count = 0;
    for (int32_t i = 0; i < g_eventCount; ++i)
        delete g_events[i];
    MemoryManager_Free(g_events);
    g_events = nullptr;
    g_eventCount = g_eventCapacity = 0;
}

void Object_ClearAllInstanceLists()
{
    ChainedHashIterator<CObject> it(&ObjectHash);
    for (CObject* object = it.First(); object != nullptr; object = it.Next()) {
        object->instances.Clear();
        object->allInstances.Clear();
    }
}

bool Object_Prepare()
{
    // Only reports the count and always succeeds.
    DebugConsole->Output("Preparing %d objects:\n", Object_Count);
    return true;
}

// ---- Linking -------------------------------------------------------------------

namespace {

// The first object (in table order) whose parent chain comes back to an
// object already on it, or null.
const CObject* FindParentLoop()
{
    ChainedHashIterator<CObject> it(&ObjectHash);
    for (const CObject* object = it.First(); object != nullptr; object = it.Next()) {
        // Floyd's walk: the fast pointer meets the slow one only on a loop.
        const CObject* slow = object;
        const CObject* fast = object;
        // The fast pointer moves two parents per step. A chain that ends in null ends the walk,
        // and a meeting point is an object on a loop, which is what gets reported.
        while (fast != nullptr && fast->parent != nullptr) {
            slow = slow->parent;
            fast = fast->parent->parent;
            if (slow == fast)
                return slow;
        }
    }
    return nullptr;
}

void UnlinkParents()
{
    ChainedHashIterator<CObject> it(&ObjectHash);
    for (CObject* object = it.First(); object != nullptr; object = it.Next()) {
        // Clearing every link leaves no partial parent graph behind after a refused load.
        object->parent = nullptr;
        object->children.Clear();
    }
}

}  // namespace

bool Object_LinkAll(std::string* error)
{
    ChainedHashIterator<CObject> it(&ObjectHash);
    for (CObject* object = it.First(); object != nullptr; object = it.Next()) {
        // Out-of-range or missing parents leave the object as a root, though `parentIndex` keeps
        // its value.
        if (object->parentIndex < 0 || object->parentIndex >= OBJECT_INDEX_LIMIT)
            continue;
        CObject* parent = Object_FindByIndex(object->parentIndex);
        if (parent == nullptr)
            continue;
        object->parent = parent;
        // The child is inserted only once, so relinking does not duplicate it.
        if (parent->children.FindSlot(object->index) < 0)
            parent->children.Insert(object->index, object);
    }
    // Loops are refused before the event steps, because `PropagateCollisionEvents` recurses up
    // through `parent`.
    if (const CObject* looped = FindParentLoop()) {
        UnlinkParents();
        if (error != nullptr)
            *error = std::string("The parent chain of object ") +
                     (looped->name != nullptr ? looped->name : kUndefinedName) + " (" +
                     std::to_string(looped->index) + ") loops back on itself";
        return false;
    }

    const int64_t start = Timing_GetTime();
    // Each object inherits from its whole chain directly, so the order between objects does not
    // matter. Collision spreading then runs on maps that already hold the inherited entries.
    for (CObject* object = it.First(); object != nullptr; object = it.Next())
        object->InheritEvents();
    for (CObject* object = it.First(); object != nullptr; object = it.Next())
        object->PropagateCollisionEvents();
    MainConsole->Output("Collision Event time(microsecs)=%ld\n", static_cast<long>(Timing_GetTime() - start));
    return true;
}

// ---- The OBJT reader -----------------------------------------------------------

namespace {

// Reads of the chunk. Offsets inside the chunk are file offsets; each read
// is checked against the image, and the chunk's own tables against the
// payload.
class ObjectChunkReader {
public:
    ObjectChunkReader(const uint8_t* image, size_t imageSize, const ObjectLoadInputs& inputs)
        : image(image), imageSize(imageSize), inputs(inputs)
    {
    }

    bool Fail(const std::string& message)
    {
        // Keeps the first message, which names the read that actually failed; the `false` result
        // lets callers return it directly.
        if (error.empty())
            error = message;
        return false;
    }

    // Written as a subtraction so that a large offset plus byte count cannot overflow.
    bool Has(size_t offset, size_t bytes) const { return offset <= imageSize && bytes <= imageSize - offset; }

    bool U32(size_t offset, uint32_t* out, const char* what)
    {
        if (!Has(offset, 4))
            return Fail(std::string("OBJT: ") + what + " lies outside the data file");
        std::memcpy(out, image + offset, 4);
        return true;
    }
    bool S32(size_t offset, int32_t* out, const char* what)
    {
        uint32_t raw = 0;
        if (!U32(offset, &raw, what))
            return false;
        *out = static_cast<int32_t>(raw);
        return true;
    }
    bool F32(size_t offset, float* out, const char* what)
    {
        uint32_t raw = 0;
        if (!U32(offset, &raw, what))
            return false;
        std::memcpy(out, &raw, 4);
        return true;
    }

    // A table of `count` u32 entries at `offset`: the count must fit the
    // bytes left in the image.
    bool Table(size_t offset, uint32_t count, const char* what)
    {
        if (!Has(offset, static_cast<size_t>(count) * 4))
            return Fail(std::string("OBJT: ") + what + " of " + std::to_string(count) +
                        " entries runs past the data file");
        return true;
    }

    bool Text(uint32_t offset, const char** out)
    {
        *out = nullptr;
        // Offset 0 means no name and is not an error.
        if (offset == 0)
            return true;
        // The name must have a terminator inside the image, so reading it cannot run past the end.
        if (offset >= imageSize || std::memchr(image + offset, 0, imageSize - offset) == nullptr)
            return Fail("OBJT: an object name lies outside the data file");
        *out = reinterpret_cast<const char*>(image + offset);
        return true;
    }

    bool ReadObject(CObject* object, size_t at);
    bool ReadPhysics(CObject* object, size_t at, size_t* next);
    bool ReadEvents(CObject* object, size_t at);
    bool ReadEvent(CObject* object, int32_t type, size_t at);

    const uint8_t* image;
    size_t imageSize;
    ObjectLoadInputs inputs;
    std::string error;
};

bool ObjectChunkReader::ReadObject(CObject* object, size_t at)
{
    uint32_t nameOffset = 0, visible = 0, solid = 0, persistent = 0;
    int32_t sprite = 0;
    if (!U32(at, &nameOffset, "an object name") || !S32(at + 4, &sprite, "an object record") ||
        !U32(at + 8, &visible, "an object record") || !U32(at + 12, &solid, "an object record") ||
        !S32(at + 16, &object->depth, "an object record") ||
        !U32(at + 20, &persistent, "an object record") ||
        !S32(at + 24, &object->parentIndex, "an object record") ||
        !S32(at + 28, &object->mask, "an object record"))
        return false;
    // With bits 28 to 30 clear, bit 31 is a marker, not part of the index.
    if ((static_cast<uint32_t>(sprite) & 0x70000000u) == 0) {
        // For example, 0x80000005 has bits 28 to 30 clear, so it becomes sprite 5 and sets the
        // marker bit, while -1 (all bits set) stays -1.
        Object_MarkerWord |= static_cast<uint32_t>(sprite) & 0x80000000u;
        sprite = static_cast<int32_t>(static_cast<uint32_t>(sprite) & 0x7FFFFFFFu);
    }
    object->sprite = sprite;
    object->flags = (object->flags & ~(OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT)) |
                    (visible != 0 ? OBJECT_VISIBLE : 0) | (solid != 0 ? OBJECT_SOLID : 0) |
                    (persistent != 0 ? OBJECT_PERSISTENT : 0);

    size_t next = at + 32;
    // Physics settings exist only from bytecode version 6, and `next` skips past them so the event
    // table can be found.
    if (inputs.bytecodeVersion >= 6 && !ReadPhysics(object, at + 32, &next))
        return false;
    if (!ReadEvents(object, next))
        return false;

    const char* name = nullptr;
    if (!Text(nameOffset, &name))
        return false;
    if (name != nullptr && name[0] != '\0')
        object->name = CopyText(name);
    return true;
}

bool ObjectChunkReader::ReadPhysics(CObject* object, size_t at, size_t* next)
{
    uint32_t uses = 0, sensor = 0, awake = 1, kinematic = 0;
    int32_t pointCount = 0;
    // The default used when the record predates the friction field.
    object->friction = 0.2f;
    if (!U32(at, &uses, "physics settings") || !U32(at + 4, &sensor, "physics settings") ||
        !S32(at + 8, &object->shapeKind, "physics settings") ||
        !F32(at + 12, &object->density, "physics settings") ||
        !F32(at + 16, &object->restitution, "physics settings") ||
        !S32(at + 20, &object->collisionGroup, "physics settings") ||
        !F32(at + 24, &object->linearDamping, "physics settings") ||
        !F32(at + 28, &object->angularDamping, "physics settings") ||
        !S32(at + 32, &pointCount, "physics settings"))
        return false;
    size_t points = at + 36;
    // From version 9 the record adds friction, awake and kinematic, which moves the shape points
    // 12 bytes later.
    if (inputs.bytecodeVersion >= 9) {
        if (!F32(at + 36, &object->friction, "physics settings") ||
            !U32(at + 40, &awake, "physics settings") || !U32(at + 44, &kinematic, "physics settings"))
            return false;
        points = at + 48;
    }
    object->usesPhysics = uses != 0;
    object->sensor = sensor != 0;
    object->awake = awake != 0;
    object->kinematic = kinematic != 0;
    // Each point takes 8 bytes. For example, 4 points at version 9 occupy at+48 to at+80, which
    // becomes `next`.
    if (pointCount < 0 || !Has(points, static_cast<size_t>(pointCount) * 8))
        return Fail("OBJT: the physics shape of object " + std::to_string(object->index) +
                    " runs past the data file");
    object->shapePointCount = pointCount;
    if (pointCount > 0) {
        // Allocated with malloc because the destructor releases it with `std::free`.
        object->shapePoints = static_cast<float*>(std::malloc(static_cast<size_t>(pointCount) * 8));
        if (object->shapePoints == nullptr)
            return Fail("OBJT: no memory for a physics shape");
        std::memcpy(object->shapePoints, image + points, static_cast<size_t>(pointCount) * 8);
    }
    *next = points + static_cast<size_t>(pointCount) * 8;
    return true;
}

bool ObjectChunkReader::ReadEvents(CObject* object, size_t at)
{
    uint32_t typeCount = 0;
    // The type table must fit before any entry is read. Each entry's position in the table is its
    // event type.
    if (!U32(at, &typeCount, "an event list table") || !Table(at + 4, typeCount, "an event list table"))
        return false;
    for (uint32_t type = 0; type < typeCount; ++type) {
        uint32_t listOffset = 0, eventCount = 0;
        // Each list holds its event count and then that many record offsets, and the whole list is
        // checked before it is walked.
        if (!U32(at + 4 + size_t(type) * 4, &listOffset, "an event list") ||
            !U32(listOffset, &eventCount, "an event list") ||
            !Table(size_t(listOffset) + 4, eventCount, "an event list"))
            return false;
        for (uint32_t e = 0; e < eventCount; ++e) {
            uint32_t eventOffset = 0;
            if (!U32(size_t(listOffset) + 4 + size_t(e) * 4, &eventOffset, "an event record") ||
                !ReadEvent(object, static_cast<int32_t>(type), eventOffset))
                return false;
        }
    }
    return true;
}

bool ObjectChunkReader::ReadEvent(CObject* object, int32_t type, size_t at)
{
    int32_t number = 0, codeIndex = 0;
    uint32_t actionOffset = 0;
    // An event record has its number at +0 and its action offset at +8, and the code index sits 32
    // bytes into the action.
    if (!S32(at, &number, "an event record") || !U32(at + 8, &actionOffset, "an event record"))
        return false;
    if (actionOffset == 0)
        return Fail("OBJT: an event of object " + std::to_string(object->index) + " has no action");
    if (!S32(size_t(actionOffset) + 32, &codeIndex, "an event action"))
        return false;
    CEvent* event = new CEvent();
    event->object = object->index;
    event->LoadFromData(codeIndex, inputs.makeCode);
    // Recorded before insertion, so the handler is freed by `Object_FreeAll` even if a later read
    // fails.
    RememberEvent(event);
    // A second record for the same event replaces the first.
    object->events.Insert(Event_Key(type, number), event);
    return true;
}

bool LoadFail(std::string* error, const std::string& message)
{
    // Frees whatever was read before the failure, so a failed load leaves an empty table.
    Object_FreeAll();
    if (error != nullptr)
        *error = message;
    return false;
}

}  // namespace

bool Object_Load(const uint8_t* image, size_t imageSize, size_t payloadOffset, size_t payloadSize,
                 const ObjectLoadInputs& inputs, std::string* error)
{
    // Starts from an empty table and releases any previous load's handlers.
    Object_FreeAll();
    if (image == nullptr || payloadOffset > imageSize || payloadSize > imageSize - payloadOffset ||
        payloadSize < 4)
        return LoadFail(error, "OBJT: the chunk lies outside the data file");
    uint32_t count = 0;
    std::memcpy(&count, image + payloadOffset, 4);
    // The offset table must fit in the payload after the count word, and the count must stay below
    // the index limit. For example, 3 objects need a payload of at least 16 bytes.
    if (count > (payloadSize - 4) / 4 || count >= uint32_t(OBJECT_INDEX_LIMIT))
        return LoadFail(error, "OBJT: " + std::to_string(count) + " objects do not fit the chunk");

    ObjectChunkReader reader(image, imageSize, inputs);
    // Set before the records are read, so `Object_Count` covers skipped slots too.
    Object_Count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        std::memcpy(&offset, image + payloadOffset + 4 + size_t(i) * 4, 4);
        // A zero offset leaves that index without an object.
        if (offset == 0)
            continue;
        CObject* object = new CObject(static_cast<int32_t>(i));
        if (!reader.ReadObject(object, offset)) {
            // The record was never inserted into the table, so it is deleted here; handlers
            // already made are owned by `g_events`.
            delete object;
            return LoadFail(error, reader.error);
        }
        ObjectHash.Insert(static_cast<int32_t>(i), object);
    }
    std::string linkError;
    // A parent loop refuses the whole load, and the object table is freed.
    if (!Object_LinkAll(&linkError))
        return LoadFail(error, "OBJT: " + linkError);
    return true;
}
