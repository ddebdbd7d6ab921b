/*
 * Builds code entries and runs them either through compiled function pairs or through the
 * byte-code runner that ByteCode_SetRunner installs. Each CCode with an index joins a singly
 * linked list headed by Code_ListHead and leaves it on destruction unless marked unlisted. A
 * separate position table, grown by Code_Add and emptied by Code_ClearTable, owns the entries that
 * rooms and instances name by position. Code_Run prefers a bound compiled pair, then byte code.
 */
#include "runner/core/Code.h"


#include "runner/core/ByteCodeLink.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"

CCode* Code_ListHead = nullptr;
int32_t Code_ListCount = 0;
bool CompiledCodeMode = true;
bool Code_ExecutionEnabled = true;

namespace {

ByteCodeRunner g_byteCodeRunner{};

CCode** g_codeTable = nullptr;
int32_t g_codeCount = 0;
int32_t g_codeCapacity = 0;

void ListUnlink(CCode* code)
{
    // Walking pointers to links removes the head like any other entry; an entry not in the list
    // leaves the count alone.
    for (CCode** link = &Code_ListHead; *link != nullptr; link = &(*link)->next) {
        if (*link == code) {
            *link = code->next;
            code->next = nullptr;
            --Code_ListCount;
            return;
        }
    }
}

bool GrowCodeTable()
{
    // Grows by half: 16 gives (48 + 1) / 2 = 24. From 0 the formula stays 0, so the code link's
    // entry count is tried, then 16 more.
    int32_t capacity = (g_codeCapacity * 3 + 1) / 2;
    if (capacity <= g_codeCapacity)
        capacity = CodeLink_Current != nullptr ? CodeLink_Current->codeCount : 0;
    if (capacity <= g_codeCapacity)
        capacity = g_codeCapacity + 16;
    uint32_t bytes = uint32_t(capacity) * uint32_t(sizeof(CCode*));
    if (MemoryManager_ReallocPtr(g_codeTable, bytes, __FILE__, __LINE__) == nullptr)
        return false;
    g_codeCapacity = capacity;
    return true;
}

void RunCompiled(const CompiledFunctionPair& pair, CInstance* self, CInstance* other, RValue* result)
{
    // A plain-code function takes precedence; otherwise a script function is called with no
    // arguments.
    if (pair.code != nullptr) {
        pair.code(self, other);
        return;
    }
    if (pair.script == nullptr)
        return;
    // A script run as plain code: its answer goes to the caller's result
    // when there is one.
    RValue scratch;
    RValue& target = result != nullptr ? *result : scratch;
    pair.script(self, other, target, 0, nullptr);
    // scratch is released in both cases; when the caller's result was used it was never written.
    Value_Release(&scratch);
}

}  // namespace

VMBuffer::~VMBuffer()
{
    MemoryManager_Free(instructions);
    MemoryManager_Free(indexOfWord);
    if (ownsCode)
        MemoryManager_Free(code);
}

CCode::CCode(int32_t index, int32_t constructorFlag) : codeIndex(index)
{
    // With compiled code the source name stays empty; with byte code the runner's build step fills
    // the entry.
    if (CompiledCodeMode) {
        compiledEntry = CodeLink_GetPair(index);
        functionName = compiledEntry != nullptr ? compiledEntry->name : nullptr;
        text = "";
        if (index >= 0 && compiledEntry == nullptr && MainConsole != nullptr)
            MainConsole->Output("Code entry %d has no compiled function; it will not run\n", index);
    } else if (g_byteCodeRunner.build != nullptr) {
        g_byteCodeRunner.build(this);
    }
    textCopy = text;
    flag = true;
    // Code_Run runs only kinds 1 and 2.
    kind = constructorFlag == 1 ? 2 : 1;
    // An entry for index -1 is never listed; its destructor's walk then finds nothing to remove.
    if (index >= 0) {
        next = Code_ListHead;
        Code_ListHead = this;
        ++Code_ListCount;
    }
}

CCode::~CCode()
{
    if (!unlisted)
        ListUnlink(this);
    delete byteCode;
    delete lineTable;
}

int32_t Code_Add(int32_t codeIndex, int32_t flag)
{
    // On growth failure no entry is created and -1 is answered.
    if (g_codeCount >= g_codeCapacity && !GrowCodeTable())
        return -1;
    // Index -1 still takes a position, holding null, so later positions keep their numbering.
    g_codeTable[g_codeCount] = codeIndex != -1 ? new CCode(codeIndex, flag) : nullptr;
    return g_codeCount++;
}

CCode* Code_GetByIndex(int32_t position)
{
    if (position < 0 || position >= g_codeCount)
        return nullptr;
    return g_codeTable[position];
}

int32_t Code_GetCount()
{
    return g_codeCount;
}

void Code_ClearTable()
{
    // Deleting a null slot does nothing.
    for (int32_t i = 0; i < g_codeCount; ++i)
        delete g_codeTable[i];
    MemoryManager_Free(g_codeTable);
    g_codeTable = nullptr;
    g_codeCount = 0;
    g_codeCapacity = 0;
}

bool Code_Run(void* /*unused*/, CInstance* self, CInstance* other, CCode* code, RValue* result, int flag)
{
    if (!Code_ExecutionEnabled || code == nullptr)
        return true;
    // Cleared only once the run is allowed and the entry exists, so a skipped run leaves the
    // previous value.
    Error_CodeFailed = false;
    if (code->kind != 1 && code->kind != 2)
        return true;
    if (code->compiledEntry != nullptr) {
        RunCompiled(*code->compiledEntry, self, other, result);
        return true;
    }
    // Byte code runs only when it has bytes and a runner is installed; otherwise the entry
    // silently does nothing.
    if (code->byteCode != nullptr && code->byteCode->size > 0) {
        if (g_byteCodeRunner.runCode != nullptr)
            g_byteCodeRunner.runCode(code, self, other, result, flag);
    }
    return true;
}

bool Code_Execute(void* unused, CInstance* self, CInstance* other, CCode* code, RValue* result, int flag)
{
    // Same behaviour as Code_Run.
    return Code_Run(unused, self, other, code, result, flag);
}

bool Code_ExecuteOrError(void* unused, CInstance* self, CInstance* other, CCode* code, RValue* result, int flag)
{
    // Same behaviour as Code_Run; no extra error is raised here.
    return Code_Run(unused, self, other, code, result, flag);
}

void ByteCode_SetRunner(const ByteCodeRunner& runner) { g_byteCodeRunner = runner; }

bool ByteCode_HasRunner()
{
    const ByteCodeRunner& r = g_byteCodeRunner;
    // All six entries must be set.
    return r.runCode != nullptr && r.runScript != nullptr && r.execute != nullptr && r.newLocals != nullptr &&
           r.findHandler != nullptr && r.build != nullptr;
}

const ByteCodeRunner& ByteCode_Runner() { return g_byteCodeRunner; }
