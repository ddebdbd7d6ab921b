#pragma once
// The table in which every live script object has a slot.
//
// Slots never move while an object lives, except when a collection of the
// oldest generations compacts the table; the collector's mark bitmap is
// indexed by them. A released slot is reused before any higher one.

#include <cstdint>

class VXObjectBase;

struct CObjectSlotTable {
    VXObjectBase** items = nullptr;
    int32_t capacity = 0;     // 128 once the first object arrives
    int32_t count = 0;        // live objects
    int32_t searchStart = 0;  // where the next search for an empty slot begins
};
extern CObjectSlotTable ObjectSlotTable;

// Stores the object in an empty slot (growing the table by half when it is
// full) and answers the slot; -1 when no slot could be had.
int32_t ObjectSlotTable_Add(VXObjectBase* object);
// Empties `slot`; the next search starts no later than it.
void ObjectSlotTable_Release(int32_t slot);
// The object in `slot`, or null outside the table.
VXObjectBase* ObjectSlotTable_At(int32_t slot);
// Frees the item array (tests and shutdown, once the table is empty).
void ObjectSlotTable_Clear();
