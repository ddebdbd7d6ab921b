#pragma once
// The debug information file beside the game file (extension ".vxdebug"):
// a FORM container like the data file whose DBGI (per-code debug records),
// SCPT (per-code names) and INST payloads are kept for the code entries and
// the debugger link. Offsets inside them count from the debug file's start.

#include <cstdint>

struct DebugInfoTables {
    uint8_t* file = nullptr;  // memory-manager block, owned
    uint32_t size = 0;
    const uint8_t* debugRecords = nullptr;  // DBGI payload
    uint32_t debugRecordsSize = 0;
    const uint8_t* codeNames = nullptr;     // SCPT payload
    uint32_t codeNamesSize = 0;
    const uint8_t* instances = nullptr;     // INST payload after its first u32
    uint32_t instancesSize = 0;
    uint32_t instanceCount = 0;             // INST's first u32
};

extern DebugInfoTables DebugInfoFile;

// Takes the whole file (a memory-manager block) and keeps its payloads.
// A damaged file is dropped with a debug line; false then.
bool DebugInfo_Scan(uint8_t* file, uint32_t size);

// Entry `n` of the instance chunk: the name of the n-th placed instance's
// creation code, counted over all rooms. Each entry is a u32 offset from
// the file's start to a NUL-terminated name; null when there is no such
// entry, the offset is 0 or the name does not end inside the file.
const char* DebugInfo_InstanceName(uint32_t n);

// Code entry `index`'s line table. DBGI is a u32 count, then per code entry
// a u32 offset from the file's start of its record: a u32 word count, then
// word count / 2 pairs {u32 byte offset in the code, u32 character
// position in the source text}, in increasing offset order. False when the
// entry has none (offset 0) or its record is unaligned or does not lie
// whole inside the file.
bool DebugInfo_LineTable(uint32_t index, const uint8_t** pairs, uint32_t* bytes);

// Code entry `index`'s source text: SCPT is a u32 count, then per code
// entry a u32 offset of its NUL-terminated text. Null when the entry has
// none or its text does not end inside the file.
const char* DebugInfo_SourceText(uint32_t index);

// Frees the file and forgets the tables.
void DebugInfo_Free();
