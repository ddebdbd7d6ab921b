#pragma once
// The id indexes of a room's layer set: layer id -> layer, element id ->
// element, instance id -> instance element. Open addressing with Robin-Hood
// displacement over a power-of-two slot array that grows (doubles) once the
// entry count passes 60% of the capacity; removal shifts the following run
// back, so no tombstones are left.
//
// A key's hash is (key x 0x1E3779B1 + 1) AND 0x7FFFFFFF in wrapping 32-bit
// arithmetic; a slot is empty when its hash is 0. The one key whose hash is
// 0 is stored under hash 1 instead, and every match compares the key as
// well as the hash, so no key is ever lost or confused with another.
// Main thread only.

#include <cstdint>

class LayerIdHash {
public:
    // `capacity` is rounded up to a power of two; the slot array is made on
    // the first insertion.
    explicit LayerIdHash(int32_t capacity = 128);
    ~LayerIdHash();
    LayerIdHash(const LayerIdHash&) = delete;
    LayerIdHash& operator=(const LayerIdHash&) = delete;

    void* Find(int32_t key) const;
    // Adds the key or replaces the value already stored under it.
    void Insert(int32_t key, void* value);
    // False when the key is absent.
    bool Remove(int32_t key);
    // Frees the slot array; the capacity is kept for the next insertion.
    void Free();

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }

    template <class T>
    T* Get(int32_t key) const
    {
        return static_cast<T*>(Find(key));
    }

private:
    struct Slot {
        void* value;
        int32_t key;
        int32_t hash;
    };

    static int32_t HashOf(int32_t key);
    int32_t Distance(int32_t slot, int32_t hash) const;
    int32_t FindSlot(int32_t key) const;
    void Grow();
    void Place(Slot entry);

    Slot* m_slots = nullptr;
    int32_t m_capacity;
    int32_t m_count = 0;
    int32_t m_threshold;
};
