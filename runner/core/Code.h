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

// Byte code as the interpreter holds it. The interpreter derives its buffer
// from this, so that a code entry can own one without knowing its layout.
class VMBuffer {
public:
    virtual ~VMBuffer() = default;
    int32_t size = 0;  // bytes of byte code; 0 means nothing to run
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

// Set: the game's code is compiled into the program. Always set here.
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

// Services that other subsystems install when they exist; each is null
// until then. The interpreter runs byte code (`VM_ExecuteCode`); the
// profiler opens and closes its markers while it is active.
struct CodeServices {
    bool (*executeByteCode)(CCode* code, CInstance* self, CInstance* other, RValue* result, int flag);
    void (*profilerBegin)(int kind, int id);
    void (*profilerEnd)();
};
extern CodeServices Code_Services;

// Runs a byte-code entry through the interpreter; false when no
// interpreter is installed.
bool VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, int flag);
