#pragma once
// Growable arrays of element pointers (and one of 4-byte values), which
// differ in what they do to their elements when shrunk or cleared:
//
//   cARRAY_CLASS            a list that reuses empty slots (AddFirstFree) and
//                           an owning array: Resize(0) deletes every element
//   cARRAY_CLASS_NO_DELETE  SetLength(0) only forgets the elements
//   cARRAY_MEMORY           clearing frees each element that is a tracked
//                           memory-manager block and forgets the others
//   cARRAY_STRUCTURE        4-byte values; SetLength(0) frees the storage
//
// The item storage comes from the memory manager, which never shrinks a
// block; slots that a growth adds always read as null (or zero), even where
// the block still holds what a shrink left behind. Destroying an array frees
// its storage only: the elements are the owner's, who clears or resizes to 0
// first when they are to go too.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runner/core/MemoryManager.h"

// Resizes `items` from `oldLength` to `newLength` elements of `elementSize`
// bytes, zeroing the added slots. Length 0 frees the storage. False, and the
// storage unchanged, when the memory cannot be had.
inline bool GrowArray_SetStorage(void*& items, int oldLength, int newLength, size_t elementSize)
{
    if (newLength <= 0) {
        MemoryManager_Free(items);
        items = nullptr;
        return true;
    }
    const uint64_t bytes = static_cast<uint64_t>(newLength) * elementSize;
    if (bytes > 0xFFFFFF00u)
        return false;
    void* grown = MemoryManager_Realloc(items, static_cast<uint32_t>(bytes), __FILE__, __LINE__);
    if (grown == nullptr)
        return false;
    items = grown;
    // The block may still hold what an earlier shrink left past the length.
    if (newLength > oldLength) {
        const int from = oldLength > 0 ? oldLength : 0;
        std::memset(static_cast<char*>(grown) + static_cast<size_t>(from) * elementSize, 0,
                    static_cast<size_t>(newLength - from) * elementSize);
    }
    return true;
}

// Shared storage of the pointer arrays: a length and the items.
template <typename T>
class GrowArray_Pointers {
public:
    GrowArray_Pointers() = default;
    ~GrowArray_Pointers() { MemoryManager_Free(items); }
    GrowArray_Pointers(const GrowArray_Pointers&) = delete;
    GrowArray_Pointers& operator=(const GrowArray_Pointers&) = delete;

    int Length() const { return length; }
    T*& operator[](int index) { return items[index]; }
    T* operator[](int index) const { return items[index]; }
    // The element at `index`, or null outside the array.
    T* Get(int index) const { return index >= 0 && index < length ? items[index] : nullptr; }

protected:
    bool SetStorage(int n)
    {
        void* raw = items;
        if (!GrowArray_SetStorage(raw, length, n, sizeof(T*)))
            return false;
        items = static_cast<T**>(raw);
        length = n > 0 ? n : 0;
        return true;
    }
    void ForgetAll()
    {
        for (int i = 0; i < length; ++i)
            items[i] = nullptr;
    }

    int length = 0;
    T** items = nullptr;
};

// A growable array of owned pointers, used in two ways: as a list whose
// count is one past the highest slot in use (AddFirstFree refills the lowest
// empty slot, else appends, growing by the step), or as an array of a given
// length whose elements Resize(0) deletes.
template <typename T>
class cARRAY_CLASS : public GrowArray_Pointers<T> {
    using Base = GrowArray_Pointers<T>;

public:
    cARRAY_CLASS() = default;
    explicit cARRAY_CLASS(int initialCapacity, int growStep = 16) : step(growStep)
    {
        Base::SetStorage(initialCapacity);
    }

    int Count() const { return count; }
    int Step() const { return step; }

    // Puts `p` in the lowest empty slot below the count, or appends it
    // (growing by the step when full; by one when the step is not positive,
    // so an append never writes past the storage). Answers the index, or -1
    // when the storage cannot grow.
    int AddFirstFree(T* p)
    {
        for (int i = 0; i < count; ++i) {
            if (Base::items[i] == nullptr) {
                Base::items[i] = p;
                return i;
            }
        }
        if (count == Base::length && !Base::SetStorage(Base::length + (step > 0 ? step : 1)))
            return -1;
        Base::items[count] = p;
        return count++;
    }

    // Length 0 deletes every element and frees the storage; any other length
    // reallocates, leaving elements past a shorter length untouched (they
    // stay the owner's). `ResizeRaw` is for elements without a destructor.
    void ResizeRaw(int n)
    {
        static_assert(std::is_trivially_destructible_v<T>,
                      "ResizeRaw would skip the destructor: use Resize");
        Resize(n);
    }
    void Resize(int n)
    {
        if (n == Base::length)
            return;
        if (n <= 0) {
            for (int i = 0; i < Base::length; ++i) {
                delete Base::items[i];
                Base::items[i] = nullptr;
            }
        }
        if (Base::SetStorage(n) && count > Base::length)
            count = Base::length;
    }

private:
    int count = 0;
    int step = 16;
};

// Pointers the array does not own: clearing only forgets them.
template <typename T>
class cARRAY_CLASS_NO_DELETE : public GrowArray_Pointers<T> {
    using Base = GrowArray_Pointers<T>;

public:
    void SetLength(int n)
    {
        if (n <= 0)
            Base::ForgetAll();
        Base::SetStorage(n);
    }
};

// Elements that may be memory-manager blocks: clearing frees the tracked
// blocks among them and forgets the rest (texts in the data image, statics).
template <typename T>
class cARRAY_MEMORY : public GrowArray_Pointers<T> {
    using Base = GrowArray_Pointers<T>;

public:
    void Clear()
    {
        for (int i = 0; i < Base::length; ++i) {
            if (MemoryManager_IsTracked(Base::items[i]))
                MemoryManager_Free(const_cast<std::remove_const_t<T>*>(Base::items[i]));
            Base::items[i] = nullptr;
        }
        Base::SetStorage(0);
    }
    void SetLength(int n)
    {
        if (n <= 0)
            Clear();
        else
            Base::SetStorage(n);
    }
};

// 4-byte values (indices, flags, colours) stored inline.
template <typename T>
class cARRAY_STRUCTURE {
    static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);

public:
    cARRAY_STRUCTURE() = default;
    ~cARRAY_STRUCTURE() { MemoryManager_Free(items); }
    cARRAY_STRUCTURE(const cARRAY_STRUCTURE&) = delete;
    cARRAY_STRUCTURE& operator=(const cARRAY_STRUCTURE&) = delete;

    int Length() const { return length; }
    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }

    void SetLength(int n)
    {
        void* raw = items;
        if (!GrowArray_SetStorage(raw, length, n, sizeof(T)))
            return;
        items = static_cast<T*>(raw);
        length = n > 0 ? n : 0;
    }

private:
    int length = 0;
    T* items = nullptr;
};
