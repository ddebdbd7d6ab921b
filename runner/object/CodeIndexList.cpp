/*
 * Reads the GLOB and GMEN index lists in place. CodeIndexList_Read checks the stored count against
 * the payload size and each index against Code_IndexLimit, then keeps a pointer into the image
 * that At reads from.
 */
#include "runner/object/CodeIndexList.h"

#include "runner/core/Code.h"
#include "runner/object/CodeChunks.h"
#include "runner/data/WadImage.h"

CodeIndexList Wad_GlobalInitCode;
CodeIndexList Wad_GameEndCode;

uint32_t CodeIndexList::At(uint32_t i) const
{
    // i must be below count; the entries point into the image, so the image must outlive the list.
    return Wad_U32At(entries + 4 * i);
}

bool CodeIndexList_Read(const WadChunk& chunk, CodeIndexList* list)
{
    if (chunk.size < 4)
        return Wad_Fail(chunk.tag, "the chunk is %u bytes long, too short for its count", chunk.size);
    uint32_t count = Wad_U32At(chunk.payload);
    // Dividing the size instead of multiplying the count keeps a huge count from overflowing; a
    // 12-byte chunk allows at most 2 indexes.
    if (count > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its %u code indexes do not fit its %u bytes", count, chunk.size);
    uint32_t limit = Code_IndexLimit();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = Wad_U32At(chunk.payload + 4 + 4 * i);
        if (index >= limit)
            return Wad_Fail(chunk.tag, "code index %u is beyond the %u code entries", index, limit);
    }
    // The list is written only after every index passes, so a failed read leaves it unchanged.
    list->entries = chunk.payload + 4;
    list->count = count;
    return true;
}
