#pragma once
// The variable storage of script objects: a map from variable slot to a
// 16-byte value cell.
//
// Robin-Hood open addressing over a power-of-two table with a 60% load
// bound. The stored hash of a key is (1 + key * 0x9E3779B1) & 0x7FFFFFFF
// (0 marks an empty entry). The map owns no cells: whoever inserts gives it one and
// whoever removes an entry takes the cell back.

#include <cstdint>

struct RValue;

class CVariableMap {
public:
    struct Entry {
        RValue* value;
        int32_t key;
        int32_t hash;  // 0: empty
    };
    struct Cursor {
        int32_t position = 0;
        int32_t visited = 0;
    };

    static uint32_t HashOf(int32_t key);

    CVariableMap() = default;
    ~CVariableMap();
    CVariableMap(const CVariableMap&) = delete;
    CVariableMap& operator=(const CVariableMap&) = delete;

    // Entries allocated and cleared for `newCapacity` (a power of two).
    void Init(int32_t newCapacity);
    // Adds (key, value), or replaces the value of an existing key (the old
    // cell is then the caller's).
    void Insert(int32_t key, RValue* value);
    // The entry index of `key`, or -1.
    int32_t FindSlot(int32_t key) const;
    // The value cell of `key`, or null.
    RValue* Find(int32_t key) const;
    // Doubles the capacity, re-inserting every entry in entry order.
    void Grow();

    // Iteration in entry order. `GetNext` starts at position 0 and moves it
    // past the entry it answers; null at the end.
    Entry* GetNext(int32_t* position, int32_t* keyOut);
    // As `GetNext`, but stops once `count` entries have been visited.
    Entry* NextEntry(Cursor* cursor, int32_t* keyOut);
    // Takes the next entry out (its cell into `*valueOut`) until the map is
    // empty. Entries are cleared without closing up their cluster: a map
    // being taken apart answers no lookups until it is empty.
    Entry* TakeNext(Cursor* cursor, RValue** valueOut);
    // The n-th occupied entry in entry order; null for n < 0 or n >= count.
    Entry* GetNthEntry(int32_t n, int32_t* keyOut);

    int32_t Capacity() const { return capacity; }
    int32_t Count() const { return count; }
    int32_t Threshold() const { return threshold; }
    Entry& At(int32_t index) { return entries[index]; }

private:
    int32_t DistanceAt(int32_t index) const
    {
        return (capacity + index - (entries[index].hash & mask)) & mask;
    }

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t mask = 0;
    int32_t threshold = 0;
    Entry* entries = nullptr;
};
