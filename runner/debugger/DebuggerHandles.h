#pragma once
// The handles the debugger names things by. The debugger is never sent an
// address: arrays and instances get ids from a table of handles handed out
// while it is connected, and code gets a handle made from its code index,
// (index + 1) << 32, to which a byte offset is added for a position in its
// byte code. A handle the debugger sends back is looked up here; one that
// was never handed out names nothing.

#include <cstdint>

class CCode;
class CInstance;
class VXObjectBase;
struct RValue;

// The handle of an array or object value (0 for null, pointers, objects
// outside the object table, and once 1,048,576 handles are out). An
// array's handle keeps the array alive until the handles are cleared; an
// object's names it only while it lives (an instance by its id, any other
// object while its slot in the object table still holds it).
uint64_t Debug_HandleFor(const RValue& value);
// The array value a handle was made for; null for any other handle.
const RValue* Debug_ArrayForHandle(uint64_t handle);
// The instance a handle was made for, while it still exists; else null.
CInstance* Debug_InstanceForHandle(uint64_t handle);
// The script object (not an instance) a handle was made for, while it
// still lives; else null.
VXObjectBase* Debug_ObjectForHandle(uint64_t handle);
// Forgets every handle (the debugger went), releasing the arrays held.
void Debug_ClearHandles();

// The handle of a code entry's byte code; 0 for an entry without an index.
uint64_t Debug_CodeHandle(const CCode* code);
// The code entry and byte offset a code address names: false when no
// entry with byte code has that index or the offset lies outside it.
bool Debug_CodeAt(uint64_t address, CCode** code, uint32_t* offset);
