/*
 * Loads the script table from the script chunk of a data image, binds each script to its code, and
 * runs scripts by index. Script_Load reads a count and that many record offsets; each nonzero
 * offset leads to a record of a name offset and a code entry, which becomes a CScript plus a
 * separate copy of its name. Script_Prepare must come next: it binds every present script to byte
 * code or a compiled function and stops at the first failure. It then runs the global init code
 * and, for the script-object runtime, every script once. Script_Reset frees the table and is also
 * the first step of each load.
 */
#include "runner/core/Script.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/core/ByteCodeLink.h"
#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"

// The argument list the running script reads; Script_Perform swaps in each call's list and
// restores the caller's afterwards.
ScriptArguments VM_CurrentArguments = {nullptr, 0};

namespace {

CScript** g_scripts = nullptr;
char** g_names = nullptr;  // own copies, parallel to g_scripts
// Entries in both tables; it stays 0 whenever the tables are not allocated.
int32_t g_count = 0;

void SetError(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes the message only when an error string was given; vsnprintf cuts any text past 511 bytes.
void SetError(std::string* error, const char* format, ...)
{
    if (error == nullptr)
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    *error = buffer;
}

uint32_t ReadU32(const uint8_t* at)
{
    // Little-endian read, byte 0 lowest, whatever the host byte order.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The data image and the SCPT payload inside it; every read goes through
// these checks.
struct ChunkReader {
    const uint8_t* image;
    size_t imageSize;

    bool U32(size_t offset, uint32_t* value) const
    {
        // Written as a subtraction so that offset + 4 cannot wrap: with imageSize 10, offset 7
        // fails (3 bytes left) and offset 6 reads bytes 6 to 9.
        if (offset > imageSize || imageSize - offset < 4)
            return false;
        *value = ReadU32(image + offset);
        return true;
    }

    // A NUL-terminated text at `offset` that ends inside the image, or null.
    const char* Text(size_t offset) const
    {
        if (offset >= imageSize)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(image + offset);
        return memchr(text, 0, imageSize - offset) != nullptr ? text : nullptr;
    }
};

bool AllocateTable(int32_t count)
{
    // An empty chunk leaves both tables null and g_count 0, which every reader treats as no
    // scripts.
    if (count == 0)
        return true;
    // Script_Load caps count at INT32_MAX / 8, so these products fit in 32 bits.
    uint32_t scriptBytes = uint32_t(count) * uint32_t(sizeof(CScript*));
    uint32_t nameBytes = uint32_t(count) * uint32_t(sizeof(char*));
    g_scripts = static_cast<CScript**>(MemoryManager_Alloc(scriptBytes, __FILE__, __LINE__, true));
    g_names = static_cast<char**>(MemoryManager_Alloc(nameBytes, __FILE__, __LINE__, true));
    // g_count stays 0 on failure, so the caller's Script_Reset only frees whichever block was
    // obtained.
    if (g_scripts == nullptr || g_names == nullptr)
        return false;
    g_count = count;
    return true;
}

// Reads script record `recordOffset` into slot `index`.
bool LoadRecord(const ChunkReader& reader, int32_t index, uint32_t recordOffset, std::string* error)
{
    uint32_t nameOffset = 0;
    uint32_t codeEntry = 0;
    // A record is two little-endian words, the name offset and then the code entry, with its
    // offset measured from the start of the whole image, not from the payload.
    if (!reader.U32(recordOffset, &nameOffset) || !reader.U32(size_t(recordOffset) + 4, &codeEntry)) {
        SetError(error, "Script %d: its record at offset %u lies outside the data file", index, recordOffset);
        return false;
    }
    const char* name = nullptr;
    // A name offset of 0 means an unnamed script; any other offset must lead to a NUL-terminated
    // text inside the image.
    if (nameOffset != 0 && (name = reader.Text(nameOffset)) == nullptr) {
        SetError(error, "Script %d: its name at offset %u lies outside the data file", index, nameOffset);
        return false;
    }
    CScript* script = new CScript;
    script->LoadFromChunk(name, int32_t(codeEntry));
    g_scripts[index] = script;
    // The table keeps its own copy of the name, while the script's name points into the image.
    g_names[index] = VM_CopyString(name);
    return true;
}

bool RunScriptPrepare(int32_t index)
{
    CScript* script = g_scripts[index];
    std::string reason;
    if (script->Prepare(&reason))
        return true;
    char message[1024];
    snprintf(message, sizeof message, "COMPILATION ERROR in Script: %s\n%s", Script_GetName(index),
             reason.c_str());
    // A false answer makes Script_Prepare stop at this script.
    Error_ShowMessage(message, true);
    return false;
}

void RunGlobalInitCode(const ScriptPrepareInputs& inputs)
{
    if (inputs.globalInitCode == nullptr)
        return;
    // One result value serves every init entry and is released once after the loop.
    RValue result;
    result.kind = VALUE_UNDEFINED;
    for (uint32_t i = 0; i < inputs.globalInitCount; ++i) {
        CCode code(int32_t(inputs.globalInitCode[i]), 0);
        // Each global init entry runs with the global object as both self and other.
        Code_Execute(nullptr, inputs.globalObject, inputs.globalObject, &code, &result, 0);
    }
    Value_Release(&result);
}

// Compiled scripts carry no locals count, so with the script-object runtime
// every present script runs once, as scripts whose body only defines
// functions and globals would.
void RunScriptsOnce(const ScriptPrepareInputs& inputs)
{
    for (int32_t i = 0; i < g_count; ++i) {
        if (g_scripts[i] == nullptr)
            continue;
        RValue result;  // unset
        // No argument list is passed, so the script sees zero arguments.
        Script_Perform(i, inputs.globalObject, inputs.globalObject, 0, &result, nullptr);
        Value_Release(&result);
    }
}

}  // namespace

bool CScript::LoadFromChunk(const char* scriptName, int32_t codeEntry)
{
    // Any earlier binding is dropped, so the script is unbound until Prepare runs again.
    delete code;
    code = nullptr;
    compiledEntry = nullptr;
    // When called from LoadRecord, this name points into the data image.
    name = scriptName;
    codeIndex = codeEntry;
    extra = 0;
    return true;
}

CScript::~CScript()
{
    delete code;
}

bool CScript::Prepare(std::string* error)
{
    // CompiledCodeMode decides whether Prepare fills code or compiledEntry; Script_Perform tries
    // compiledEntry first.
    if (!CompiledCodeMode) {
        // Byte code: the script's own code entry, built over its record.
        delete code;
        // Byte code mode rebuilds the CCode on every Prepare, deleting the previous one.
        code = new CCode(codeIndex, 0);
        if (code->byteCode == nullptr) {
            SetError(error, "code entry %d has no byte code", codeIndex);
            return false;
        }
        return true;
    }
    compiledEntry = CodeLink_GetPair(codeIndex);
    // A compiled entry is accepted only when its pair carries a script function.
    if (compiledEntry == nullptr || compiledEntry->script == nullptr) {
        SetError(error, "code entry %d is not a compiled script", codeIndex);
        return false;
    }
    return true;
}

bool Script_Load(const uint8_t* image, size_t imageSize, size_t payloadOffset, size_t payloadSize,
                 std::string* error)
{
    // Resetting first means that a failed load leaves no scripts rather than a mix of old and new
    // ones.
    Script_Reset();
    // The payload bounds are checked by subtraction, so payloadOffset + payloadSize cannot wrap.
    bool inside = image != nullptr && payloadOffset <= imageSize && payloadSize <= imageSize - payloadOffset;
    if (!inside) {
        SetError(error, "The script chunk lies outside the data file");
        return false;
    }
    ChunkReader reader{image, imageSize};
    ChunkReader payload{image + payloadOffset, payloadSize};
    uint32_t count = 0;
    // U32 fails first for a payload under 4 bytes, so payloadSize - 4 never underflows. The first
    // cap keeps every offset slot inside the payload (payloadSize 20 allows 4 records, read at 4,
    // 8, 12 and 16), and the second keeps the table sizes within 32 bits.
    if (!payload.U32(0, &count) || count > (payloadSize - 4) / 4 || count > INT32_MAX / 8) {
        SetError(error, "The script chunk is damaged: its count does not fit its size");
        return false;
    }
    if (!AllocateTable(int32_t(count))) {
        Script_Reset();
        SetError(error, "Out of memory for %u scripts", count);
        return false;
    }
    for (int32_t i = 0; i < g_count; ++i) {
        uint32_t recordOffset = 0;
        // The answer is not checked because the count cap already keeps this read inside the
        // payload.
        payload.U32(4 + size_t(i) * 4, &recordOffset);
        // A zero offset leaves the slot empty; one bad record discards the whole table.
        if (recordOffset != 0 && !LoadRecord(reader, i, recordOffset, error)) {
            Script_Reset();
            return false;
        }
    }
    return true;
}

bool Script_Prepare(const ScriptPrepareInputs& inputs)
{
    // Stops at the first script that fails to prepare; later scripts stay unbound and the init
    // code does not run.
    for (int32_t i = 0; i < g_count; ++i) {
        if (g_scripts[i] != nullptr && !RunScriptPrepare(i))
            return false;
    }
    RunGlobalInitCode(inputs);
    if (inputs.scriptObjectRuntime)
        RunScriptsOnce(inputs);
    return true;
}

CScript* Script_GetByIndex(int32_t index)
{
    // An index out of range answers null, the same as an empty slot.
    if (index < 0 || index >= g_count)
        return nullptr;
    return g_scripts[index];
}

bool Script_Exists(int32_t index)
{
    return Script_GetByIndex(index) != nullptr;
}

const char* Script_GetName(int32_t index)
{
    // Missing and unnamed scripts both report "<undefined>".
    if (!Script_Exists(index) || g_names[index] == nullptr)
        return "<undefined>";
    return g_names[index];
}

int32_t Script_GetCount()
{
    return g_count;
}

int32_t Script_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // The scan runs from the last index down, so when names repeat the highest index wins.
    for (int32_t i = g_count - 1; i >= 0; --i) {
        if (g_scripts[i] != nullptr && g_names[i] != nullptr && strcmp(g_names[i], name) == 0)
            return i;
    }
    return -1;
}

CScript* Script_FindSameCode(const char* name)
{
    int32_t index = Script_Find(name);
    // Only byte-code scripts qualify: in compiled mode code stays null and the answer is null.
    if (index < 0 || g_scripts[index]->code == nullptr)
        return nullptr;
    const CCode* named = g_scripts[index]->code;
    // The match is the highest-index script with no locals whose CCode shares the named script's
    // byte code pointer, which may be the named script itself.
    for (int32_t i = g_count - 1; i >= 0; --i) {
        const CScript* script = g_scripts[i];
        if (script != nullptr && script->code != nullptr && script->code->localsCount == 0 &&
            script->code->byteCode == named->byteCode)
            return g_scripts[i];
    }
    return nullptr;
}

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int argc, RValue* result,
                    const ScriptArguments* arguments)
{
    CScript* script = Script_GetByIndex(index);
    if (script == nullptr)
        return false;
    // A call without an argument list has no arguments, whatever its count
    // says: the argument variables must never read through a null list.
    RValue* values = arguments != nullptr ? arguments->values : nullptr;
    // A negative count is also treated as no arguments.
    if (values == nullptr || argc < 0)
        argc = 0;
    // Saving and restoring the list lets nested calls each see their own arguments.
    ScriptArguments saved = VM_CurrentArguments;
    VM_CurrentArguments = {values, argc};

    const CompiledFunctionPair* pair = script->compiledEntry;
    if (pair != nullptr && pair->script != nullptr) {
        // The pointer table lives on this frame for the call only; an argc of 0 asks for zero
        // bytes.
        RValue** pointers = static_cast<RValue**>(__builtin_alloca(sizeof(RValue*) * size_t(argc)));
        for (int i = 0; i < argc; ++i)
            pointers[i] = &values[i];
        RValue scratch;
        // A null result sends the output into scratch, which is released right after.
        pair->script(self, other, result != nullptr ? *result : scratch, argc, pointers);
        Value_Release(&scratch);
    } else if (script->code != nullptr && script->code->byteCode != nullptr &&
               ByteCode_Runner().runScript != nullptr) {
        // When neither path applies nothing runs, yet the call still answers true and releases the
        // arguments.
        ByteCode_Runner().runScript(script->code, self, other, result, argc, values);
    }
    // Every argument is released after the call, so callers hand their argument values over to
    // Script_Perform.
    for (int i = 0; i < argc; ++i)
        Value_Release(&values[i]);
    VM_CurrentArguments = saved;
    return true;
}

void Script_Reset()
{
    for (int32_t i = 0; i < g_count; ++i) {
        // Each script and its name copy is freed before the two tables.
        delete g_scripts[i];
        MemoryManager_Free(g_names[i]);
    }
    MemoryManager_Free(g_scripts);
    MemoryManager_Free(g_names);
    g_scripts = nullptr;
    g_names = nullptr;
    // Leaves the same state as loading an empty chunk.
    g_count = 0;
}

void Script_FreeAll()
{
    // Freeing everything is the same as a reset.
    Script_Reset();
}
