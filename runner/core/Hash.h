#pragma once
// The name-keyed open-addressing table behind the engine's name lookups
// (built-in variable names, instance-variable names, sprite names, ...).
//
// Robin-Hood probing with a 60% load bound: an entry that is further from
// its home slot than the resident it meets takes that slot and carries the
// resident on, so probe paths stay short and a lookup can stop as soon as it
// has gone further than the resident's own distance. Removal shifts the rest
// of the cluster back, so no tombstones are left behind.
//
// Keys are not copied: the table keeps the caller's pointer, and the text
// must outlive its entry. Inserting the same pointer again replaces the
// entry's value; inserting another copy of the same text adds a second entry,
// which lookups find only once the first is erased.
//
// Memory comes from the memory manager; the slot array is made on the first
// insertion, so a table may be a global constructed before anything runs.

#include <cstdint>

// True when both zero-terminated texts are equal.
bool Hash_StringEquals(const char* a, const char* b);

class Hash {
public:
    struct Slot {
        intptr_t value;   // an integer or a pointer, as the owner chooses
        const char* key;  // the caller's text, not copied
        uint32_t hash;    // 1 .. 0x7FFFFFFF when used, 0 when empty
        uint32_t length;  // the key's length, so that a match costs one memcmp
    };

    // `initialCapacity` is rounded up to a power of two (at least 1).
    explicit constexpr Hash(int initialCapacity)
        : capacity(RoundCapacity(initialCapacity)), mask(capacity - 1),
          threshold(ThresholdFor(capacity))
    {
    }
    ~Hash();
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // The stored hash of a name: its MurmurHash3 with bit 31 cleared. A name
    // whose value would be 0 (the empty name among them) is stored as 1, so
    // that it can never be mistaken for an empty slot.
    static uint32_t HashOf(const char* name);
    // The same for a name whose length the caller already knows.
    static uint32_t HashOf(const char* name, uint32_t length);

    // Makes an empty, zeroed slot array for the current capacity; an
    // existing array is forgotten, not freed (`Grow` keeps it).
    void AllocTable();

    // Adds (name, value), growing first when the count is past the threshold.
    // Null names are ignored.
    void Insert(const char* name, intptr_t value);

    // The slot holding `name`, or -1. Both compare the text of the name, not
    // only its hash, so two names with the same 31-bit hash never answer for
    // each other; `FindSlotByText` is kept for the callers that name it.
    int FindSlotByName(const char* name) const;
    int FindSlotByText(const char* name) const { return FindSlotByName(name); }

    // Removes the entry in `index` by shifting the rest of its cluster back.
    // An index outside the table or of an empty slot changes nothing.
    void EraseSlot(int index);

    // The n-th used slot in index order (from 0), storing its key when
    // `outKey` is given; null when n is negative or there are not enough.
    Slot* GetNthUsed(int n, const char** outKey);

    // Doubles the capacity and re-inserts every entry. False (and the table
    // as it was) when the memory cannot be had.
    bool Grow();

    Slot& At(int index) { return slots[index]; }
    const Slot& At(int index) const { return slots[index]; }
    int Capacity() const { return capacity; }
    int Count() const { return count; }
    int Threshold() const { return threshold; }

private:
    static constexpr int RoundCapacity(int requested)
    {
        int c = 1;
        while (c < requested && c < (1 << 30))
            c <<= 1;
        return c;
    }
    // capacity × 0.6 in single precision, truncated.
    static constexpr int ThresholdFor(int c) { return static_cast<int>(static_cast<float>(c) * 0.6f); }

    int ProbeDistance(int index, uint32_t hash) const
    {
        return (capacity + index - static_cast<int>(hash & static_cast<uint32_t>(mask))) & mask;
    }
    void InsertHashed(Slot carried);

    int capacity;
    int count = 0;
    int mask;
    int threshold;
    Slot* slots = nullptr;
};
