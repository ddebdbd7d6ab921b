#pragma once
// The queue of cell indexes that a motion-grid search floods through: a
// ring buffer whose capacity is a power of two. One place always stays
// empty, so a push that finds the place after the tail taken by the head
// doubles the capacity first (4096 at the first push) and moves the queued
// indexes to the start in queue order. Emptying keeps the capacity, so a
// search allocates nothing once the queue has grown to the largest grid
// searched. Main thread only.

#include <cstdint>
#include <vector>

class GridSearchQueue {
public:
    // Head, tail and count 0; the capacity stays.
    void Reset();
    void Push(int32_t cell);
    // The oldest index; the queue must not be empty.
    int32_t Pop();
    bool Empty() const { return count_ == 0; }
    uint32_t Capacity() const { return uint32_t(buffer_.size()); }
    // Gives the memory back (shut-down).
    void Free();

private:
    void Grow();

    std::vector<int32_t> buffer_;
    uint32_t head_ = 0;  // next to take
    uint32_t tail_ = 0;  // next free place
    uint32_t count_ = 0;
};
