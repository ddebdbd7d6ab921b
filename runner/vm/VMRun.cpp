// The frame, the value-stack pool and the two run loops.
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

#include "runner/core/Bucket.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/StackTrace.h"
#include "runner/data/CodeChunks.h"
#include "runner/object/CommandRoom.h"
#include "runner/object/ObjectBase.h"
#include "runner/run/MainState.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMHandlers.h"

VMFrame* VM_RunningFrame = nullptr;
RValue* VM_ArgValues = nullptr;
int32_t VM_ArgCount = 0;
bool VM_ListingEnabled = false;
bool VM_ReturnedValue = false;

namespace {

// Value stacks: 32 KB cells from 1 MB blocks, reused across runs.
CBucket<VM_STACK_CELL_SIZE, 1048576, 0> g_stackPool;

// The name the machine-stack overflow report gives.
const char* volatile g_overflowName = "";

uint8_t* TakeStackCell()
{
    return static_cast<uint8_t*>(g_stackPool.Alloc(false));
}

void ReturnStackBlock(uint8_t* block)
{
    if (!g_stackPool.Free(block))
        MemoryManager_Free(block);
}

// A SIGSEGV on the alternate stack is taken to be the machine stack running
// out inside byte code; the report can only use async-signal-safe calls.
void OnSegv(int)
{
    const char* name = g_overflowName;
    static const char kPrefix[] = "ERROR!!! :: Stack overflow detected - ";
    ssize_t ignored = write(STDOUT_FILENO, kPrefix, sizeof kPrefix - 1);
    ignored = write(STDOUT_FILENO, name, strlen(name));
    ignored = write(STDOUT_FILENO, "\n", 1);
    (void)ignored;
    _exit(1);
}

void InstallOverflowGuard()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    static uint8_t alternate[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    if (sigaltstack(&stack, nullptr) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSegv;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
}

void FreeFrameLocals(VMFrame* frame)
{
    if (frame->captureCount == 0 && frame->locals != nullptr) {
        VM_FreeLocals(frame->locals);
        frame->locals = nullptr;
    }
}

// Runs the handler loop of the frame's current function until its code is
// exhausted, leaving in-frame calls whose code runs off its end with the
// number 0.
uint8_t* RunHandlers(VMFrame* frame, uint8_t* sp)
{
    for (;;) {
        VMHandler handler = frame->handlers[frame->nextIndex++];
        const uint8_t* code = frame->code;
        while (frame->pc < frame->codeSize) {
            const int32_t at = frame->pc;
            frame->currentOffset = at;
            const uint32_t word = VM_Load<uint32_t>(code + at);
            frame->pc = at + VM_InstructionLength(word);
            sp = handler(word, sp, code + at + 4, frame);
            code = frame->code;
            handler = frame->handlers[frame->nextIndex++];
        }
        if (frame->callDepth == 0)
            return sp;
        sp = VM_PushNumber(VM_ReturnFromCall(sp, frame), 0.0);
    }
}

uint8_t* RunStepping(VMFrame* frame, uint8_t* sp)
{
    for (;;) {
        while (frame->pc < frame->codeSize) {
            const int32_t at = frame->pc;
            frame->currentOffset = at;
            const uint32_t word = VM_Load<uint32_t>(frame->code + at);
            frame->pc = at + 4;
            frame->pc += VM_InstructionLength(word) - 4;
            sp = VM_HandlerTable[VM_Slot(word)](word, sp, frame->code + at + 4, frame);
        }
        if (frame->callDepth == 0)
            return sp;
        sp = VM_PushNumber(VM_ReturnFromCall(sp, frame), 0.0);
    }
}

// Hands the value "ret" left to the caller and gives the stack cell back.
void FinishRun(VMFrame* frame, uint8_t* sp, RValue* result, int32_t savedArgCount)
{
    VM_ArgCount = savedArgCount;
    if (VM_ReturnedValue && sp < frame->callRecord) {
        RValue returned = VM_LoadValue(sp);
        if (result != nullptr) {
            Value_Release(result);
            *result = returned;
        }
        Value_Release(&returned);
    }
    VM_ReturnedValue = false;
    // The copies of the arguments hold references of their own.
    for (int32_t i = 0; i < frame->argc; ++i) {
        RValue argument = VM_LoadValue(reinterpret_cast<uint8_t*>(frame->args) + 16 * i);
        Value_Release(&argument);
    }
    ReturnStackBlock(frame->stackBlock);
    frame->stackBlock = nullptr;
}

}  // namespace

VXObjectBase* VM_CreateLocals(int32_t count)
{
    if (count <= 0)
        return nullptr;
    VXObjectBase* locals = VXObjectBase::Alloc(count, VALUE_UNSET, true);
    locals->m_className = "Locals";
    return locals;
}

void VM_FreeLocals(VXObjectBase* locals)
{
    VXObjectBase_Free(locals, false);
}

int32_t VM_StackCellsInUse()
{
    return g_stackPool.UsedCount();
}

void VM_RunFast(VMFrame* frame, RValue* result)
{
    const int32_t savedArgCount = VM_ArgCount;
    VM_RunningFrame = frame;
    frame->nextIndex = frame->indexOfWord != nullptr ? frame->indexOfWord[frame->pc >> 2] : 0;
    uint8_t* sp = RunHandlers(frame, frame->callRecord);
    FinishRun(frame, sp, result, savedArgCount);
    FreeFrameLocals(frame);
}

void VM_RunLoop(VMFrame* frame, RValue* result, bool freeLocals)
{
    const int32_t savedArgCount = VM_ArgCount;
    VM_RunningFrame = frame;
    uint8_t* sp = RunStepping(frame, frame->callRecord);
    FinishRun(frame, sp, result, savedArgCount);
    if (freeLocals && frame->captureCount > 0 && frame->locals != nullptr) {
        VM_FreeLocals(frame->locals);
        frame->locals = nullptr;
    }
}

void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, VXObjectBase* locals,
                    int argc, RValue* args, int /*flag*/, VXObjectBase* /*argumentsObject*/)
{
    VMBuffer* buffer = code != nullptr ? code->byteCode : nullptr;
    if (buffer == nullptr)
        return;
    InstallOverflowGuard();
    if (VM_TraceEnabled)
        MainConsole->Output("script = %s\n", code->text);
    if (VM_ListingEnabled)
        VM_Disassemble(code->text, buffer, MainConsole);
    if (argc < 0)
        argc = 0;
    // The arguments must leave room for the record and some operands.
    const int32_t maxArgs = (VM_STACK_CELL_SIZE - VM_CALL_RECORD_SIZE - VM_STACK_MARGIN - 16) / 16;
    if (argc > maxArgs)
        argc = maxArgs;

    const int32_t stringDepth = VM_StringsEnterFrame();
    VMFrame frame;
    frame.stackBlock = TakeStackCell();
    frame.stackSize = VM_STACK_CELL_SIZE;
    uint8_t* top = frame.stackBlock + VM_STACK_CELL_SIZE - 16;
    uint8_t* argArea = top - 16 * argc;
    for (int i = 0; i < argc; ++i) {
        RValue copy = args[i];
        VM_StoreValue(argArea + 16 * i, copy);
    }
    RValue* savedArgs = VM_ArgValues;
    const int32_t savedArgCount = VM_ArgCount;
    VM_ArgValues = reinterpret_cast<RValue*>(argArea);
    VM_ArgCount = argc;

    frame.callRecord = argArea - VM_CALL_RECORD_SIZE;
    VMCallRecord record{};
    record.recordDistance = -1;
    std::memcpy(frame.callRecord, &record, sizeof record);
    frame.args = VM_ArgValues;
    frame.argc = argc;
    frame.self = self;
    frame.other = other;
    frame.pc = code->startOffset;
    frame.buffer = buffer;
    frame.code = buffer->code;
    frame.codeSize = buffer->size;
    frame.name = code->text;
    frame.lineTable = code->lineTable;
    frame.running = code;

    VMFrame* outer = VM_RunningFrame;
    if (outer != nullptr)
        outer->child = &frame;
    frame.outer = outer;
    VM_RunningFrame = &frame;

    buffer->Prepare();
    if (buffer->handlers == nullptr) {
        VM_Error(&frame, "%s: its byte code failed verification", frame.name);
        VM_RunningFrame = outer;
        if (outer != nullptr)
            outer->child = nullptr;
        VM_ArgValues = savedArgs;
        VM_ArgCount = savedArgCount;
        ReturnStackBlock(frame.stackBlock);
        VM_StringsLeaveFrame(stringDepth);
        return;
    }
    frame.handlers = buffer->handlers;
    frame.indexOfWord = buffer->indexOfWord;
    if (locals != nullptr) {
        frame.locals = locals;
        frame.captureCount = 1;
    } else {
        frame.locals = VM_CreateLocals(buffer->localCount > 0 ? buffer->localCount : CodeChunks.localCount);
        frame.captureCount = 0;
    }
    g_overflowName = frame.name;
    // The top function's deepest operand stack must fit below its record.
    uint8_t* start = VM_EnsureStack(frame.callRecord, &frame, buffer->maxStack);
    (void)start;

    if (VM_DebuggerRunning())
        VM_RunLoop(&frame, result, false);
    else
        VM_RunFast(&frame, result);

    if (outer != nullptr)
        outer->child = nullptr;
    VM_RunningFrame = outer;
    g_overflowName = outer != nullptr ? outer->name : "";
    VM_ArgValues = savedArgs;
    VM_ArgCount = savedArgCount;
    if (frame.captureCount == 0 && frame.locals != nullptr)
        VM_FreeLocals(frame.locals);
    VM_StringsLeaveFrame(stringDepth);
}

void VM_Error(VMFrame* frame, const char* format, ...)
{
    Error_CodeFailed = true;
    if (Error_Suppressed) {
        if (frame != nullptr)
            VM_StopFrame(frame);
        return;
    }
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    Error_Show(message, true);
    if (Run_LaunchedByGame) {
        Command_EndGame();
        if (frame != nullptr)
            VM_StopFrame(frame);
        return;
    }
    fflush(nullptr);
    std::exit(-1);
}

uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int32_t needed)
{
    if (sp - frame->stackBlock >= VM_STACK_MARGIN + needed)
        return sp;
    int32_t growth = VM_STACK_GROWTH;
    while (growth < VM_STACK_MARGIN + needed)
        growth += VM_STACK_GROWTH;
    const int32_t newSize = frame->stackSize + growth;
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(newSize), __FILE__, __LINE__, false));
    std::memcpy(block + growth, frame->stackBlock, size_t(frame->stackSize));
    const ptrdiff_t moved = (block + growth) - frame->stackBlock;
    ReturnStackBlock(frame->stackBlock);
    frame->stackBlock = block;
    frame->stackSize = newSize;
    frame->callRecord += moved;
    frame->args = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(frame->args) + moved);
    VM_ArgValues = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(VM_ArgValues) + moved);
    return sp + moved;
}
