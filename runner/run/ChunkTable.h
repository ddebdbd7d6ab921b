#pragma once
// The readers of the second chunk pass, one row per tag.
//
// A row with no reader belongs to a subsystem that is not part of this
// build yet: its chunk is passed over with a debug line, never misread. A
// subsystem fills its row in the table (ChunkTable.cpp) when it lands; tests
// and tools may also set a row at run time.

#include <cstdint>

struct WadChunk;

// Reads one chunk's payload. False ends the load; the reader records why
// with `Wad_Fail`.
using ChunkReaderFn = bool (*)(const WadChunk& chunk);
// Empties the reader's tables before the second pass reads any chunk.
using ChunkResetFn = void (*)();

struct ChunkReaderRow {
    char tag[5];
    ChunkReaderFn reader;  // null: the owning subsystem is not present
    ChunkResetFn reset;    // null: nothing to empty
    bool ignored;          // known, and read by nothing in the second pass
};

// The row of a tag, or null for a tag no row names.
ChunkReaderRow* ChunkTable_Find(const char* tag);

// Gives a known tag its reader and reset (either may be null); false for a
// tag without a row.
bool ChunkTable_Set(const char* tag, ChunkReaderFn reader, ChunkResetFn reset);

// Calls every row's reset in table order.
void ChunkTable_ResetAll();

// Puts the table back as it was built (tests).
void ChunkTable_Restore();
