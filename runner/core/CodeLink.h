#pragma once
// The link between the compiled game and the runtime.
//
// The game's scripts, object events, timeline moments and creation code are
// native functions in this program. The game hands the runtime one record,
// `CompiledCodeLink`: its table of (name, function) pairs, bound to the data
// file's code entries by position, and its references to variables and
// built-ins by name, which the load resolves once into ids and positions.
// Compiled code then reaches everything through integers and direct
// pointers, with no name lookup at run time.

#include <cstddef>
#include <cstdint>
#include <string>

struct RValue;
class CInstance;
struct StackTraceFrame;

// Events, timeline moments, creation code and global scripts.
using CompiledCodeFn = void (*)(CInstance* self, CInstance* other);
// Scripts: make `result` number 0, then run the body; gives `result`.
using CompiledScriptFn = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args);

// One row of the game's table of compiled functions: the function's own
// name (kwl_Script_..., kwl_Object_..., ...) and the function, of one of the
// two shapes.
struct CompiledFunctionPair {
    const char* name;
    CompiledCodeFn code = nullptr;
    CompiledScriptFn script = nullptr;

    constexpr CompiledFunctionPair(const char* n, CompiledCodeFn f) : name(n), code(f) {}
    constexpr CompiledFunctionPair(const char* n, CompiledScriptFn f) : name(n), script(f) {}
};

// A variable the compiled code touches; `id` is read at every access and
// written once by the load.
struct CodeVariableRef {
    const char* name;
    int32_t id;
};

// A built-in the compiled code calls; `index` is read at every call and
// written once by `CodeLink_ResolveBuiltins`.
struct CodeBuiltinRef {
    const char* name;
    int32_t index;
};

struct CompiledCodeLink {
    const uint8_t* gameData;      // a data image inside the program; null: read from disk
    uint32_t gameDataSize;        // read only when gameData is set
    int32_t globalVariableCount;  // game-variable slots of the global scope
    int32_t instanceVariableCount;  // game-variable slots of the instance scope
    int32_t codeCount;            // entries of `functions`
    CodeVariableRef* const* variables;  // null-terminated
    CodeBuiltinRef* const* builtins;    // null-terminated
    const CompiledFunctionPair* functions;  // pair N is bound to code entry N
    StackTraceFrame** stackTraceHead;
};

// Filled by the compiled game; the load calls it once.
void CompiledCode_FillLink(CompiledCodeLink* link);

// The link in use, installed by the load (tests install their own); null
// until then, which leaves every code entry unbound.
extern const CompiledCodeLink* CodeLink_Current;

// Pair `codeIndex` of the link in use, or null when the index is outside
// the link's table (or no link is installed).
const CompiledFunctionPair* CodeLink_GetPair(int32_t codeIndex);

// Checks that the link's table and the data file's code entries come from
// the same list: `codeEntryName(i)` gives the name the data file records
// for code entry i (null when it could not be read). The file may have
// fewer entries than the table (a file without code has none), never more.
// On more entries or a mismatch of any name, `message` explains it and the
// answer is false; the caller ends the load.
bool CodeLink_CheckNames(const CompiledCodeLink& link, int32_t codeEntryCount,
                         const char* (*codeEntryName)(int32_t index, void* context), void* context,
                         std::string* message);

// The same check over a CODE chunk of the data image: u32 count, then count
// u32 file offsets of code records whose first u32 is the file offset of
// the entry's NUL-terminated name. Every offset is checked against the
// image; a damaged chunk fails the check with a message.
bool CodeLink_CheckCodeChunk(const CompiledCodeLink& link, const uint8_t* image, size_t imageSize,
                             size_t payloadOffset, size_t payloadSize, std::string* message);

// Writes the table position of every built-in reference. A name that is not
// a built-in is bound to a stand-in entry (`Function_BindLate`), so that no
// compiled call ever goes through -1. Answers how many names needed one.
int32_t CodeLink_ResolveBuiltins(const CompiledCodeLink& link);

// Small text helpers shared by compiled code and the interpreter.

// A new memory-manager copy of `text`; null for null.
char* VM_CopyString(const char* text);

// Bounded formatting with snprintf's contract: the buffer is always
// terminated; the answer is the length of the full result even when it was
// cut, or -1 on a format error.
int String_Format(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The call-stack text of the script runtime's error objects: always empty.
const char* VM_GetCallStackText();
