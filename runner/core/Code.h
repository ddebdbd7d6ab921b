#pragma once
// Code entries: the data file's numbered pieces of code and how they run.
//
// A `CCode` stands for one code entry of the data file. With compiled code
// (always, in this program) it is bound by position to pair N of the code
// link's table and runs the native function directly; byte code, for data
// files that carry it, is run by the interpreter through `VM_ExecuteCode`.
// Main thread only.

#include <cstdint>

struct RValue;
class CInstance;
struct CompiledFunctionPair;

struct VMFrame;
struct VMInstruction;
// One instruction's operation in the interpreter: (instruction word, stack
// pointer, the operand after the word, running frame) -> new stack pointer.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// Byte code as the interpreter holds it (the interpreter defines the
// operations, in runner/vm/). The code usually lies inside the loaded data
// file; `instructions` and `indexOfWord` are made once, the first time the code
// runs.
class VMBuffer {
public:
    VMBuffer() = default;
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // Verifies the code, then binds one handler per instruction and maps
    // each instruction's first word to its position; nothing when already
    // done. Code that fails verification keeps `instructions` null and is
    // refused by the interpreter.
    void Prepare();

    int32_t size = 0;        // bytes of byte code; 0 means nothing to run
    int32_t localCount = 0;  // the record's u16 at +8
    int32_t argWord = 0;     // the record's u16 at +10: argument count and flags
    uint8_t* code = nullptr;
    VMInstruction* instructions = nullptr;  // decoded, one per instruction, plus a spare
    int32_t* indexOfWord = nullptr;    // per code word: its instruction's position
    bool ownsCode = false;             // free `code` with the buffer
    int32_t startOffset = 0;           // where the entry's execution starts
    int32_t maxStack = 0;              // deepest operand stack, in bytes (from the verifier)
};

class CCode {
public:
    // Builds the entry for data-file code entry `codeIndex` (-1 for none).
    // With compiled code it binds pair `codeIndex` of the code link; an index
    // the link has no pair for is reported and leaves the entry unbound.
    // Entries with an index are put at the head of the list of all entries.
    CCode(int32_t codeIndex, int32_t flag);
    virtual ~CCode();

    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* next = nullptr;  // list of all entries, newest first
    int32_t kind = 0;       // 1 (2 with the constructor flag 1); 0 or less: nothing to run
    bool flag = false;
    const char* text = "";  // source name; empty for compiled code
    uint8_t reserved[60] = {};
    VMBuffer* byteCode = nullptr;  // owned
    VMBuffer* lineTable = nullptr;
    const char* textCopy = "";
    const char* functionName = nullptr;  // the bound pair's name
    int32_t codeIndex = -1;
    const CompiledFunctionPair* compiledEntry = nullptr;
    bool unlisted = false;  // destruction leaves the list alone
    int32_t localsCount = 0;
    int32_t argumentCount = 0;
    int32_t codeFlags = 0;
    int32_t startOffset = 0;
};

// Every code entry with an index, newest first (the profiler names entries
// by walking it).
extern CCode* Code_ListHead;
extern int32_t Code_ListCount;

// Set: the game's code is compiled into the program. The load fixes it
// once per run: a data file whose code records carry byte code clears it
// (see `Code_Load`), and then every code entry runs as byte code.
extern bool CompiledCodeMode;

// The code-execution switch: on at start; "-oldexec" turns it off, and then
// `Code_Run` runs nothing.
extern bool Code_ExecutionEnabled;

// The code table: creation code that rooms and instances refer to by
// position.
int32_t Code_Add(int32_t codeIndex, int32_t flag);
CCode* Code_GetByIndex(int32_t position);  // null outside the table
int32_t Code_GetCount();
// Deletes every entry of the code table and empties it (shut-down).
void Code_ClearTable();

// Runs a code entry with self and other; `flag` goes to the interpreter and
// `unused` is passed along untouched. Always answers true: errors inside
// the code go through the error routines.
bool Code_Run(void* unused, CInstance* self, CInstance* other, CCode* code, RValue* result, int flag);
bool Code_Execute(void* unused, CInstance* self, CInstance* other, CCode* code, RValue* result, int flag);
bool Code_ExecuteOrError(void* unused, CInstance* self, CInstance* other, CCode* code, RValue* result,
                         int flag);
