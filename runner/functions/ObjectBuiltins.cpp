// The object built-ins: scripts read and change object definitions, add
// and delete objects and re-parent them.
#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/object/EventTable.h"
#include "runner/object/Object.h"

namespace object_builtins {
namespace {

using Args = RValue*;

// Every object form takes the object index as argument 0; the lookup gives null when no object has
// that index.
CObject* ObjectArg(Args args) { return Object_FindByIndex(VXGI32(args, 0)); }

// The value is read through `read` only when the object exists; otherwise `missing` is written.
// The missing value is -1 for index fields and 0 for flags.
template <typename F>
void Query(RValue& result, Args args, double missing, F read)
{
    const CObject* object = ObjectArg(args);
    Builtin_SetNumber(result, object != nullptr ? double(read(object)) : missing);
}

// The lambda converts the expression to double, so a flag test comes back as 1.0 or 0.0.
#define QUERY(name, missing, expr)                                                                   \
    void name(RValue& result, CInstance*, CInstance*, int, Args args)                                \
    {                                                                                                \
        Query(result, args, missing, [](const CObject* object) -> double { return expr; });          \
    }
// The statement runs only when the object exists, and its new value is always argument 1. No
// result is written.
#define CHANGE(name, stmt)                                       \
    void name(RValue&, CInstance*, CInstance*, int, Args args)   \
    {                                                            \
        CObject* object = ObjectArg(args);                       \
        if (object != nullptr) {                                 \
            stmt;                                                \
        }                                                        \
    }

// Changes one bit and leaves the other bits of flags as they were.
void SetFlag(CObject* object, uint32_t bit, bool on)
{
    if (on)
        object->flags |= bit;
    else
        object->flags &= ~bit;
}

QUERY(F_ObjectGetSprite, -1, object->sprite)
QUERY(F_ObjectGetDepth, -1, object->depth)
QUERY(F_ObjectGetParent, -1, object->parentIndex)
QUERY(F_ObjectGetMask, -1, object->mask)
QUERY(F_ObjectGetSolid, 0, (object->flags & OBJECT_SOLID) != 0)
QUERY(F_ObjectGetVisible, 0, (object->flags & OBJECT_VISIBLE) != 0)
QUERY(F_ObjectGetPersistent, 0, (object->flags & OBJECT_PERSISTENT) != 0)
QUERY(F_ObjectGetPhysics, 0, object->usesPhysics)

CHANGE(F_ObjectSetSprite, object->sprite = VXGI32(args, 1))
CHANGE(F_ObjectSetDepth, object->depth = VXGI32(args, 1))
CHANGE(F_ObjectSetMask, object->mask = VXGI32(args, 1))
CHANGE(F_ObjectSetSolid, SetFlag(object, OBJECT_SOLID, VXGB(args, 1)))
CHANGE(F_ObjectSetVisible, SetFlag(object, OBJECT_VISIBLE, VXGB(args, 1)))
CHANGE(F_ObjectSetPersistent, SetFlag(object, OBJECT_PERSISTENT, VXGB(args, 1)))
CHANGE(F_ObjectSetCollisions, SetFlag(object, OBJECT_COLLISIONS_ENABLED, VXGB(args, 1)))

#undef QUERY
#undef CHANGE

void F_ObjectExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The raw index goes to Object_Exists directly, without the ObjectArg lookup.
    Builtin_SetNumber(result, Object_Exists(VXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_ObjectGetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Value_SetString(&result, Object_GetName(VXGI32(args, 0)));
}

void F_ObjectIsAncestor(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CObject* object = ObjectArg(args);
    // The answer is also false when the object does not exist; the candidate ancestor is argument
    // 1.
    Builtin_SetNumber(result, object != nullptr && object->IsDescendantOf(VXGI32(args, 1)) ? 1.0 : 0.0);
}

// The parent link and the parent's child map follow the index.
void Relink(CObject* object, int32_t parentIndex)
{
    // The object leaves the old parent's child map before the link is overwritten, so the old
    // parent keeps no entry for it.
    if (object->parent != nullptr)
        object->parent->children.Remove(object->index);
    // The stored index takes the new value as given. The parent pointer is only looked up for 0 to
    // OBJECT_INDEX_LIMIT-1 and is null otherwise.
    object->parentIndex = parentIndex;
    object->parent = parentIndex >= 0 && parentIndex < OBJECT_INDEX_LIMIT ? Object_FindByIndex(parentIndex) : nullptr;
    // The FindSlot test keeps a repeated link to the same parent from inserting the child twice.
    if (object->parent != nullptr && object->parent->children.FindSlot(object->index) < 0)
        object->parent->children.Insert(object->index, object);
}

// Refused changes leave the object's handlers as they were; removing the
// parent clears the link too, so nothing is inherited through it, and the
// event lists are rebuilt for the object's new handlers.
void F_ObjectSetParent(RValue&, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    const int32_t parent = VXGI32(args, 1);
    CObject* object = Object_FindByIndex(index);
    // Parenting an object to itself, or naming an unknown object, returns before anything is
    // touched.
    if (index == parent || object == nullptr)
        return;
    // Inherited handlers are stripped here and restored at the end on every path. A refused change
    // therefore inherits again through the unchanged link.
    object->RemoveInheritedEvents();
    if (parent < 0) {
        Relink(object, -1);
        ObjectLists_Rebuild();
    } else if (Object_FindByIndex(parent) == nullptr) {
        Error_Show("Setting a non-existing parent.", false);
    } else if (Object_FindByIndex(parent)->IsDescendantOf(index)) {
        Error_Show("Creating a cycle in the parent relation.", false);
    } else {
        Relink(object, parent);
        ObjectLists_Rebuild();
    }
    // Inheritance is rebuilt from whatever parent link is now in place.
    object->InheritEvents();
}

// Takes no arguments; the result is the number Object_Add returns.
void F_ObjectAdd(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Object_Add()); }

// An object with instances stays: they point at it.
void F_ObjectDelete(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CObject* object = ObjectArg(args);
    if (object == nullptr) {
        Error_Show("Trying to delete non-existing object.", false);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // Any instance still in the object's list refuses the delete with 0.
    if (object->instances.first != nullptr) {
        Error_Show("Trying to delete an object that has instances.", false);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // The index is taken from the object before the delete.
    Object_Delete(object->index);
    Builtin_SetNumber(result, 1.0);
}

// Clearing keeps the handler; the lists are rebuilt as after a change.
void F_ObjectEventClear(RValue&, CInstance*, CInstance*, int, Args args)
{
    const CObject* object = ObjectArg(args);
    // Only the object's own handler for the event type and number (arguments 1 and 2) counts. The
    // lists are rebuilt only when that handler exists, and nothing is removed here.
    if (object != nullptr && object->GetOwnEvent(VXGI32(args, 1), VXGI32(args, 2)) != nullptr)
        ObjectLists_Rebuild();
}

void F_ObjectEventAdd(RValue&, CInstance*, CInstance*, int, Args)
{
    // Only prints to the console; no handler is added and no result is written.
    MainConsole->Output("object_event_add :: deprecated function\n");
}

}  // namespace
}  // namespace object_builtins

void Resource_RegisterObjectBuiltins()
{
    using namespace object_builtins;
    // Under the newer object model, the depth getter and setter are not registered.
    const bool newer = Game_NewObjectModel();
    // object_name and object_get_name share one handler.
    Function_Register("object_name", F_ObjectGetName, 1);
    Function_Register("object_exists", F_ObjectExists, 1);
    Function_Register("object_get_name", F_ObjectGetName, 1);
    Function_Register("object_get_sprite", F_ObjectGetSprite, 1);
    Function_Register("object_get_solid", F_ObjectGetSolid, 1);
    Function_Register("object_get_visible", F_ObjectGetVisible, 1);
    if (!newer) {
        Function_Register("object_get_depth", F_ObjectGetDepth, 1);
        Function_Register("object_set_depth", F_ObjectSetDepth, 2);
    }
    Function_Register("object_get_persistent", F_ObjectGetPersistent, 1);
    Function_Register("object_get_mask", F_ObjectGetMask, 1);
    Function_Register("object_get_parent", F_ObjectGetParent, 1);
    Function_Register("object_get_physics", F_ObjectGetPhysics, 1);
    Function_Register("object_is_ancestor", F_ObjectIsAncestor, 2);
    Function_Register("object_set_sprite", F_ObjectSetSprite, 2);
    Function_Register("object_set_solid", F_ObjectSetSolid, 2);
    Function_Register("object_set_visible", F_ObjectSetVisible, 2);
    Function_Register("object_set_persistent", F_ObjectSetPersistent, 2);
    Function_Register("object_set_mask", F_ObjectSetMask, 2);
    Function_Register("object_set_parent", F_ObjectSetParent, 2);
    Function_Register("object_set_collisions", F_ObjectSetCollisions, 2);
    Function_Register("object_add", F_ObjectAdd, 0);
    Function_Register("object_delete", F_ObjectDelete, 1);
    Function_Register("object_event_clear", F_ObjectEventClear, 3);
    Function_Register("object_event_add", F_ObjectEventAdd, 4);
}
