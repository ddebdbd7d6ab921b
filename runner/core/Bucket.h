#pragma once
// Fixed-size cell pools.
//
// A pool carves blocks of `BlockSize` bytes from the process heap into cells
// of `CellSize` bytes and keeps a free list threaded through the free cells'
// first word. Blocks are never given back. A registered pool is one of the
// allocator's size classes: its blocks are entered in the allocator's block
// table (so a free finds the pool without a per-cell header) and the block's
// second word points back at the pool. A standalone pool belongs to its user,
// which grows it, pops and pushes cells itself; it takes no lock.

#include <cstdint>

class CBucketBase {
public:

    // Forgets every block and cell; the free count is left as it was.
    virtual void Init();
    // Verifies that every free cell lies inside one of the pool's blocks;
    // a stray cell flags corruption and ends the program.
    virtual void Check();
    virtual int CellSize() const = 0;
    // Takes a cell back; false (and nothing changed) when a standalone pool
    // does not own the cell.
    virtual bool Free(void* cell) = 0;

    int32_t UsedCount() const { return m_used; }
    int32_t FreeCount() const { return m_freeCount; }

protected:
    // Pools are never deleted through the base, and a trivial destructor
    // keeps global pools usable while other globals are torn down.
    ~CBucketBase() = default;

    void* PopCell(int cellSize, bool clear);
    void ReturnCell(void* cell, int cellSize);  // a handed-out cell comes back
    // One more block of `blockSize` bytes cut into cells, handed out from the
    // highest address downward once the free list is empty. The cells are
    // carved as they are handed out, so a new block costs no pass over it.
    void AddBlock(int cellSize, int blockSize, bool registered);
    bool OwnsCell(const void* cell, int blockSize) const;
    void CheckCells(int blockSize);

    uint8_t* m_blocks = nullptr;  // newest block; word 0 links the next
    void* m_freeList = nullptr;
    uint8_t* m_fresh = nullptr;     // the newest block's next uncarved cell, or null
    uint8_t* m_freshLast = nullptr;  // its lowest cell
    int32_t m_used = 0;
    int32_t m_freeCount = 0;
};

template <int CellBytes, int BlockBytes, int Registered>
class CBucket final : public CBucketBase {
    static_assert(CellBytes >= 8 && (CellBytes & (CellBytes - 1)) == 0,
                  "cells hold a free-list link and stay aligned to their size");
    static_assert(BlockBytes / CellBytes >= 2, "a block holds at least one cell");

public:
    static constexpr int kCellSize = CellBytes;
    static constexpr int kBlockSize = BlockBytes;
    static constexpr int kCellsPerBlock = BlockBytes / CellBytes - 1;

    void* Alloc(bool clear)
    {
        if (m_freeList == nullptr && m_fresh == nullptr)
            Grow();
        return PopCell(CellBytes, clear);
    }
    void Grow() { AddBlock(CellBytes, BlockBytes, Registered != 0); }
    int CellSize() const override { return CellBytes; }
    bool Free(void* cell) override
    {
        if (!Registered && !OwnsCell(cell, BlockBytes))
            return false;
        ReturnCell(cell, CellBytes);
        return true;
    }
    void Check() override { CheckCells(BlockBytes); }
};
