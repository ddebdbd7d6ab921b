/*
 * Links debugger commands to the interpreter's breakpoint table and stepping. Debug_SetBreakpoints
 * turns handle addresses into instruction words and edits the table between a disarm and a re-arm,
 * while g_armed tracks whether break words are written. Debug_Step records a reference place and
 * call depth. The interpreter then calls Debug_StepStops before each instruction until it answers
 * true or stepping ends.
 */
#include "runner/debugger/DebuggerBreakpoints.h"

#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/data/GameHeader.h"
#include "runner/debugger/BreakpointTable.h"
#include "runner/debugger/DebuggerEvaluation.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/core/MainState.h"
#include "runner/object/Profiler.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFrame.h"
#include "runner/vm/VMHandlers.h"

namespace {

// Only the arm and disarm calls here set it; Debug_SetBreakpoints reads it so it can restore the
// state it found.
bool g_armed = false;

struct StepPlace {
    const void* source = nullptr;
    // A null source with line -1 means no place, and Debug_StepStops never stops at a place
    // without a source.
    int64_t line = -1;
};

struct StepReference {
    StepPlace place;
    int32_t depth = 0;
};

StepReference g_reference;

StepPlace PlaceOf(const VMFrame* frame, int32_t at)
{
    StepPlace place;
    const CCode* code = frame->running;
    if (code == nullptr)
        return place;
    place.source = code;
    const VMLineEntry* entry = VM_FindLineEntry(code->lineTable, at);
    if (entry == nullptr) {
        place.line = at;  // no line table: every instruction is a line of its own
        return place;
    }
    const char* text = code->codeIndex >= 0 ? DebugInfo_SourceText(uint32_t(code->codeIndex)) : nullptr;
    if (text == nullptr) {
        place.line = int64_t(entry->position);
        return place;
    }
    char* sourceName = nullptr;
    place.line = VM_GetSourceLineNumber(entry, text, &sourceName);
    MemoryManager_Free(sourceName);
    return place;
}

int32_t DepthOf(const VMFrame* frame)
{
    int32_t depth = 0;
    for (const VMFrame* f = frame; f != nullptr; f = f->outer)
        depth += 1 + f->callDepth;
    return depth;
}

// The word at an address the debugger named, when the address is the start
// of an instruction of byte code the verifier accepts.
uint32_t* InstructionAt(uint64_t address)
{
    CCode* code = nullptr;
    uint32_t offset = 0;
    // Instructions start on 4-byte boundaries, so any other offset is refused before the index is
    // read.
    if (!Debug_CodeAt(address, &code, &offset) || offset % 4 != 0)
        return nullptr;
    VMBuffer* buffer = code->byteCode;
    buffer->Prepare();
    if (buffer->instructions == nullptr || buffer->indexOfWord == nullptr)
        return nullptr;
    const int32_t index = buffer->indexOfWord[offset / 4];
    // A word inside a longer instruction maps either to a negative index or to an instruction
    // starting elsewhere, and both are refused; for example, an operand at offset 8 of an
    // instruction at 4 fails the offset match.
    if (index < 0 || buffer->instructions[index].offset != int32_t(offset))
        return nullptr;
    return reinterpret_cast<uint32_t*>(buffer->code + offset);
}

}  // namespace

void Debug_ArmLinkBreakpoints()
{
    // While suspended, nothing is written and g_armed stays as it was.
    if (Run_BreakpointsSuspended)
        return;
    Debug_ArmBreakpoints();
    g_armed = true;
}

void Debug_DisarmLinkBreakpoints()
{
    Debug_DisarmBreakpoints();
    g_armed = false;
}

bool Debug_LinkBreakpointsArmed()
{
    return g_armed;
}

void Debug_SuspendBreakpoints()
{
    Run_BreakpointsSuspended = true;
    Debug_DisarmLinkBreakpoints();
}

void Debug_ResumeBreakpoints()
{
    // A negative server port leaves breakpoints suspended.
    if (!Run_BreakpointsSuspended || Debug_ServerPort() < 0)
        return;
    Run_BreakpointsSuspended = false;
    Debug_ArmLinkBreakpoints();
}

bool Debug_SetBreakpoints(DebugReader& request)
{
    uint32_t count = 0;
    if (!request.U32(&count))
        return false;
    const bool wasArmed = g_armed;
    // Disarming first puts the original words back, so Debug_AddBreakpoint saves an instruction
    // rather than a break word.
    if (wasArmed)
        Debug_DisarmLinkBreakpoints();
    bool whole = true;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t address = 0;
        uint32_t set = 0;
        std::vector<uint8_t> condition;
        if (!request.U64(&address) || !request.U32(&set)) {
            whole = false;
            break;
        }
        // Only the new data format carries condition bytes; in the old format an entry ends after
        // the set flag.
        if (Game_NewObjectModel()) {
            uint32_t size = 0;
            if (!request.U32(&size) || !request.Bytes(size, &condition)) {
                whole = false;
                break;
            }
        }
        uint32_t* word = InstructionAt(address);
        if (word == nullptr) {
            MainConsole->Output("Debugger: breakpoint at 0x%llx refused: not an instruction of verified byte code\n",
                                static_cast<unsigned long long>(address));
            continue;
        }
        if (set != 0)
            Debug_AddBreakpoint(word, std::move(condition));
        else
            Debug_RemoveBreakpoint(word);
    }
    // Re-armed even when the request ended early, so entries read before the break stay in force.
    if (wasArmed)
        Debug_ArmLinkBreakpoints();
    return whole;
}

void Debug_Step(int32_t mode)
{
    const VMFrame* frame = VM_RunningFrame;
    if (frame != nullptr) {
        g_reference.place = PlaceOf(frame, frame->currentOffset);
        g_reference.depth = DepthOf(frame);
    } else {
        g_reference = StepReference{};
    }
    Debug_StepMode = mode;
    Run_DebuggerPaused = false;
}

void Debug_ClearStepReference()
{
    // The depth is kept, so over and out still skip deeper frames; with a null source, any place
    // that has a source counts as new.
    g_reference.place = StepPlace{};
}

void Debug_EndStepping()
{
    Debug_StepMode = -1;
    g_reference = StepReference{};
}

bool Debug_StepStops(const VMFrame* frame, int32_t at)
{
    if (Debug_StepMode < 0)
        return false;
    // Over and out never stop deeper than they began: the calls they pass
    // run without finding each instruction's source line.
    if (Debug_StepMode != 0 && DepthOf(frame) > g_reference.depth)
        return false;
    const StepPlace place = PlaceOf(frame, at);
    if (place.source == nullptr)
        return false;
    if (place.source == g_reference.place.source && place.line == g_reference.place.line)
        return false;
    const bool stop = Debug_StepMode != 2 || place.source != g_reference.place.source;
    if (stop)
        Debug_StepMode = -1;
    return stop;
}

void Debug_StopInInterpreter()
{
    Profiler_SetPaused(true);
    if (Debug_IsConnected())
        Debug_HoldForDebugger();
}

bool Debug_BreakpointStops(const uint32_t* address)
{
    if (!Game_NewObjectModel())
        return true;
    const std::vector<uint8_t>* condition = Debug_BreakpointCondition(address);
    return condition == nullptr || condition->empty() || Debug_EvaluateCondition(*condition);
}

bool Debug_ReadWatches(DebugReader& request, DebugWriter& reply)
{
    uint32_t count = 0;
    if (!request.U32(&count))
        return false;
    // The count is echoed before the entries are read, so an early end leaves a partial reply and
    // answers false.
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        DebugEvaluationCode code;
        if (!request.U32(&id) || !Debug_ReadEvaluationCode(request, &code))
            return false;
        RValue result;
        reply.U32(id);
        if (Debug_RunCode(std::move(code), &result)) {
            Debug_WriteValue(reply, result);
        } else {
            reply.U32(1);  // a string value
            reply.String("Unable to evaluate");
        }
        Value_Release(&result);
    }
    return true;
}
