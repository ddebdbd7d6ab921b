/*
 * Hands out value cells from released cells on the free list first, else from never-used cells on
 * the free chain, carving a fresh block when both are empty. Free cells link through their pointer
 * word. ReleaseOnto builds a caller's chain that ReturnChain splices onto the free list at once.
 * freeCount tracks only the free chain.
 */
#include "runner/object/ValueCellPool.h"

#include <cstring>

#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"

CValueCellPool ValueCellPool;

namespace {

// 65535 cells of 16 bytes are 1048560 bytes; with the 8-byte link word and at most 15 bytes of
// alignment padding, they fit in 1048600.
constexpr uint32_t kBlockBytes = 1048600;
constexpr int32_t kCellsPerBlock = 65535;
constexpr uint8_t kFreshFill = 0x78;

RValue*& Link(RValue* cell) { return *reinterpret_cast<RValue**>(&cell->ptr); }

void CarveBlock()
{
    auto* block = static_cast<char*>(MemoryManager_Alloc(kBlockBytes, __FILE__, __LINE__, false));
    std::memset(block + 8, kFreshFill, kBlockBytes - 8);
    *reinterpret_cast<void**>(block) = ValueCellPool.blocks;
    ValueCellPool.blocks = block;
    // Cells start at the first 16-byte boundary after the link word.
    auto first = (reinterpret_cast<uintptr_t>(block) + 8 + 15) & ~uintptr_t(15);
    auto* cells = reinterpret_cast<RValue*>(first);
    // Pushing from the last cell down leaves the chain in address order, starting at cells[0].
    for (int32_t i = kCellsPerBlock - 1; i >= 0; --i) {
        Link(&cells[i]) = ValueCellPool.freeChain;
        ValueCellPool.freeChain = &cells[i];
    }
    ValueCellPool.freeCount += kCellsPerBlock;
}

}  // namespace

RValue* ValueCell_Take(uint32_t kind)
{
    CValueCellPool& pool = ValueCellPool;
    RValue* cell = pool.freeList;
    if (cell != nullptr) {
        pool.freeList = Link(cell);
    } else {
        if (pool.freeChain == nullptr)
            CarveBlock();
        cell = pool.freeChain;
        pool.freeChain = Link(cell);
        --pool.freeCount;
    }
    ++pool.handedOut;
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = kind;
    return cell;
}

void ValueCell_Release(RValue* cell)
{
    Value_Release(cell);
    Link(cell) = ValueCellPool.freeList;
    ValueCellPool.freeList = cell;
    --ValueCellPool.handedOut;
}

void ValueCell_ReleaseOnto(RValue* cell, RValue** head, RValue** tail)
{
    Value_Release(cell);
    Link(cell) = nullptr;
    if (*head == nullptr)
        *head = cell;
    else
        Link(*tail) = cell;
    *tail = cell;
}

void ValueCell_ReturnChain(RValue* head, RValue* tail)
{
    if (head == nullptr)
        return;
    int32_t n = 0;
    // The length is counted because handedOut must drop by the whole chain.
    for (RValue* c = head; c != nullptr; c = Link(c))
        ++n;
    Link(tail) = ValueCellPool.freeList;
    ValueCellPool.freeList = head;
    ValueCellPool.handedOut -= n;
}

void ValueCellPool_Reset() { ValueCellPool = CValueCellPool{}; }
