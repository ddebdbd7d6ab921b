#pragma once
// The code, function and variable chunks.
//
// CODE lists the code records; FUNC and VARI list, for every function and
// variable that byte code uses, the chain of places that use it. The load
// replaces each link of a chain by the run-time index of the name, so that
// byte code reaches functions and variables by integers. Every chain is
// walked inside the CODE chunk's payload only: a damaged chain ends the
// load instead of writing anywhere else.

#include <cstdint>

struct WadChunk;

// Kept from the chunks.
struct CodeChunkInfo {
    bool seen = false;              // a CODE chunk was met in the first pass
    uint32_t count = 0;             // code records of the CODE chunk
    const uint8_t* offsets = nullptr;  // their file offsets, in the image
    uint32_t spanOffset = 0;        // the CODE payload, where every byte-code use must lie
    uint32_t spanSize = 0;
    const uint8_t* variPayload = nullptr;
    uint32_t variWords = 0;         // VARI payload size in 32-bit words
    int32_t globalCount = 0;        // the three variable counts of VARI
    int32_t instanceCount = 0;
    int32_t localCount = 0;
    // FUNC's 12-byte records {name offset, use count, first use} (the
    // function-name table the debugger's structure packet lists) and the
    // file offset of the first.
    const uint8_t* functionRecords = nullptr;
    uint32_t functionCount = 0;
    uint32_t functionTableOffset = 0;
};

extern CodeChunkInfo CodeChunks;

// Scope codes of variable records.
constexpr int32_t VARIABLE_SCOPE_INSTANCE = -1;
constexpr int32_t VARIABLE_SCOPE_GLOBAL = -5;
constexpr int32_t VARIABLE_SCOPE_LOOKUP = -6;
// The slot of "arguments" in the script-object runtime.
constexpr int32_t VARIABLE_ARGUMENTS_SLOT = 10000000;

// First pass. Checks the code table against the image and, with compiled
// code linked, each entry's name against the routine bound to it.
bool Code_Load(const WadChunk& chunk);
// First pass: sizes the variable tables and patches the variable uses. A
// payload under 32 bytes is passed over.
bool VARI_Load(const WadChunk& chunk);
// Second pass: steps through every record's byte code, converting the
// opcodes of versions before 15.
bool Code_ConvertChunk(const WadChunk& chunk);
// Second pass: patches the function uses with `Function_Find` of each name;
// hands the code-locals table to the variable names.
bool FUNC_Load(const WadChunk& chunk);

// Converts `length` bytes of old byte code in place; false when an
// instruction's operand runs past the end.
bool Code_ConvertOldOpcodes(uint8_t* byteCode, uint32_t length);

// How many code entries a code index may name: the compiled table's size
// when compiled code is linked, else the CODE chunk's count.
uint32_t Code_IndexLimit();

void CodeChunks_Reset();
