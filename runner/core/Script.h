#pragma once
// The script table: the game's named functions, by index and by name.
//
// The data file lists the scripts in its SCPT chunk, each with a name and
// the number of its code entry; the code of each is the compiled function
// bound to that number through the code link. A script's index is its
// position in the table, and 100000 + index is its number for
// `Function_Find`. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

struct RValue;
class CInstance;
class CCode;
struct CompiledFunctionPair;

class CScript {
public:
    CScript() = default;
    virtual ~CScript();

    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Takes name and code-entry number from a script record already checked
    // against the image; `name` points into the loaded data file.
    bool LoadFromChunk(const char* name, int32_t codeEntry);
    // Binds the compiled function of the script's code entry, or, in a
    // byte-code run, builds the entry over its code record. False, with the
    // reason in `error`, when there is no such entry.
    bool Prepare(std::string* error = nullptr);
    CCode* GetCode() const { return code; }
    // Compiled scripts keep no source text: always "".
    const char* GetText() const { return ""; }

    CCode* code = nullptr;  // byte-code games only; null with compiled code
    const CompiledFunctionPair* compiledEntry = nullptr;
    int32_t codeIndex = -1;
    const char* name = nullptr;
    int32_t extra = 0;
};

// The argument list of the running script, which the argument built-in
// variables read; set by `Script_Perform` (and the interpreter) for the
// duration of a call, so nested calls see their own arguments.
struct ScriptArguments {
    RValue* values;
    int32_t count;
};
extern ScriptArguments VM_CurrentArguments;

// Builds the script table from the SCPT chunk at [payloadOffset,
// payloadOffset + payloadSize) of the data image: u32 count, then count u32
// file offsets of script records (0: no script), each {u32 file offset of
// the NUL-terminated name, u32 code-entry number}. Every count and offset
// is checked against the payload and the image; a damaged chunk leaves the
// table empty and answers false with the reason in `error`.
bool Script_Load(const uint8_t* image, size_t imageSize, size_t payloadOffset, size_t payloadSize,
                 std::string* error = nullptr);

// What the preparation step of a game start needs from the load.
struct ScriptPrepareInputs {
    const uint32_t* globalInitCode = nullptr;  // code-entry numbers of the GLOB chunk, in order
    uint32_t globalInitCount = 0;
    CInstance* globalObject = nullptr;  // self and other of the global initialisation code
    bool scriptObjectRuntime = false;   // the header's script-object flag
};

// Binds every script, then runs the global initialisation code; with the
// script-object runtime, then runs every script once. A script that cannot
// be bound stops the start with a fatal "COMPILATION ERROR in Script: "
// message and answers false.
bool Script_Prepare(const ScriptPrepareInputs& inputs);

CScript* Script_GetByIndex(int32_t index);  // null outside the table
bool Script_Exists(int32_t index);
// The script's name, or "<undefined>" for an absent script.
const char* Script_GetName(int32_t index);
int32_t Script_GetCount();
// The highest index whose name is exactly `name`; -1 when none.
int32_t Script_Find(const char* name);
// The last script sharing the named script's byte code; null with compiled
// code, where no script has byte code.
CScript* Script_FindSameCode(const char* name);

// Calls script `index` with `argc` values of `arguments` (null for none)
// and releases those values afterwards: the call consumes its arguments.
// False, touching nothing, when the script does not exist.
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int argc, RValue* result,
                    const ScriptArguments* arguments);

// Deletes every script and name copy and empties the table.
void Script_Reset();
void Script_FreeAll();
