#pragma once
// The 16-byte value cells that variable-map entries point at.
//
// A cell is taken from the free list of released cells first, else from the
// pool, which carves 1 MB blocks of the memory manager into cells, so that
// making a variable does not call the allocator. Released and free cells are
// chained through their first word. Main thread only; the GC Thread chains
// the cells it frees on its own chain, which the main thread hands back.

#include <cstdint>

struct RValue;

struct CValueCellPool {
    void* blocks = nullptr;     // chain of 1 MB blocks through their first word
    RValue* freeChain = nullptr;  // never-used cells of the blocks
    RValue* freeList = nullptr;   // released cells
    int32_t freeCount = 0;      // cells on the free chain
    int32_t handedOut = 0;      // cells in use
};
extern CValueCellPool ValueCellPool;

// A cell holding payload 0, flags 0 and `kind`.
RValue* ValueCell_Take(uint32_t kind);
// Releases the cell's value and puts the cell on the free list.
void ValueCell_Release(RValue* cell);
// Releases the cell's value and appends the cell to [*head, *tail].
void ValueCell_ReleaseOnto(RValue* cell, RValue** head, RValue** tail);
// Puts a chain made by `ValueCell_ReleaseOnto` on the free list.
void ValueCell_ReturnChain(RValue* head, RValue* tail);
// Forgets the pool's blocks and lists (start-up only: nothing may use a
// cell).
void ValueCellPool_Reset();
