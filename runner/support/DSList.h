#pragma once
// The script list: a growable array of script values.
//
// Items 0 .. count-1 are owned copies; the slots beyond hold nothing that
// needs releasing. Storage never shrinks while the list lives. List
// operations take no lock, except the clear, which may destroy nested maps.

#include <cstdint>

#include "runner/core/Value.h"
#include "runner/support/DataStructures.h"

class CInstance;

class CDS_List {
public:
    CDS_List() = default;
    // Clears (nested structures destroyed) and frees the storage.
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // Appends a copy; a full block grows by max(16, capacity / 8) slots.
    void Add(const RValue* value);
    // Nothing unless 0 <= position <= count; position == count appends.
    void Insert(int32_t position, const RValue* value);
    // Nothing unless 0 <= position < count.
    void Replace(int32_t position, const RValue* value);
    // A negative position raises "DS_LIST index is negative (%d)\n". A
    // position at or past the end lengthens the list to position + 1; the
    // positions in between read as the number 0. `previous` (when given)
    // receives the slot's old content, marks included. False when the list
    // cannot be made that long (nothing changes).
    bool Set(int32_t position, const RValue* value, RValue* previous);
    // Nothing unless 0 <= position < count.
    void Delete(int32_t position);
    // The item, or null unless 0 <= position < count.
    RValue* GetItem(int32_t position) const;
    // The first position whose item equals `value` at `DsPrecision`, or -1.
    int32_t FindIndex(const RValue* value) const;
    // Under "DsMutex": every item goes through the nested-structure rule and
    // is released; the storage stays.
    void Clear();
    // Becomes a copy of `source`, kind words (marks) whole; the old items are
    // released without following marks. Assigning a list to itself changes
    // nothing.
    void Assign(const CDS_List* source);
    // count * 8 swaps of two positions drawn from the engine's generator.
    void Shuffle();
    // In-place insertion sort at `DsPrecision`: stable ascending; descending
    // puts equal items in reverse order.
    void Sort(bool ascending);

    bool IsEmpty() const { return m_count == 0; }
    int32_t GetSize() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    // True while `Clear` runs: the nested-structure rule leaves it alone.
    bool IsClearing() const { return m_clearing; }

    // Items 0 .. count-1.
    void VisitValues(DsValueVisitor visit, void* context) const;
    // The text form (marks 301 and 302); reading clears the list first.
    void WriteToString(char** text) const;
    bool ReadFromString(const char* text, bool legacy);

private:
    bool GrowTo(int64_t capacity);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    bool m_clearing = false;
};

// Table operations and entry points for engine code.
//
// A reserved list id (no lock).
int32_t DsList_NewIndex();
// A new empty list's id.
int32_t DsList_Create();
// Takes the list out of its slot, then deletes it. Nothing for an empty slot.
void DsList_DestroySlot(int32_t id);
// The list, or null after the missing-structure report.
CDS_List* DsList_GetChecked(int32_t id);
// `ds_list_clear` of the list.
void DsList_Clear(int32_t id);
// Appends an int64 value; a bad id gets the missing-structure report.
void DsList_AddInt64(int32_t id, int64_t value);
// Appends the map id as a number and marks it as a map, so that the list
// owns the map.
void DsList_AddMap(int32_t id, int32_t mapId);
// Appends the instance as a pointer value (the list forms of the collision
// queries); a bad id gets the missing-structure report.
void DsList_AddInstance(int32_t id, CInstance* instance);

// The registration rows of the list built-ins.
extern const DsBuiltinGroup DsListBuiltins;
