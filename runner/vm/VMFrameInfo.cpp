/*
 * Reports where the interpreter stands and reads the functions it has suspended, for error reports
 * and the debugger. `VM_CurrentFrame` reads the running frame, and `VM_FrameCallers` walks the
 * chain of call records inside one frame. `VM_OuterFrameCall` describes an outer frame's function
 * through its child frame, and `VM_SuspendedArgument` reads one argument of any of these in place.
 */
#include "runner/vm/VMFrameInfo.h"

#include "runner/core/MemoryManager.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFrame.h"
#include "runner/vm/VMHandlers.h"

bool VM_CurrentFrame(VMFrameInfo* out)
{
    const VMFrame* frame = VM_RunningFrame;
    if (frame == nullptr)
        return false;
    // The source name persists between calls: each call frees the previous one, so the texts of an
    // earlier answer end with the next call.
    static char* sourceName = nullptr;
    MemoryManager_Free(sourceName);
    sourceName = nullptr;
    out->codeName = VM_FrameName(frame);
    const VMLineEntry* entry =
        VM_FindLineEntry(frame->running != nullptr ? frame->running->lineTable : nullptr, frame->currentOffset);
    // No code entry carries its source text (the data file holds none), so
    // a line is never known: the report names the code entry alone.
    const char* sourceText = nullptr;
    out->hasLineTable = entry != nullptr && sourceText != nullptr;
    // Without a line table the line is -1 and the source name stays null, so readers fall back to
    // the code name.
    out->line = out->hasLineTable ? VM_GetSourceLineNumber(entry, sourceText, &sourceName) : -1;
    out->sourceName = sourceName;
    // A null entry is passed when there is no line table, so the text comes out as the
    // unknown-line text.
    out->lineText = VM_GetSourceLineText(out->hasLineTable ? entry : nullptr, sourceText);
    return true;
}

std::vector<VMSuspendedCall> VM_FrameCallers(const VMFrame* frame, size_t limit)
{
    std::vector<VMSuspendedCall> callers;
    if (frame == nullptr || frame->callRecord == nullptr)
        return callers;
    // Each call record holds its caller's state and its caller's own
    // record, whose arguments lie just above it.
    const uint8_t* record = frame->callRecord;
    // The walk stops after `callDepth` records, at `limit` entries, or at a record whose code is
    // null, whichever comes first.
    for (int32_t depth = frame->callDepth; depth > 0 && callers.size() < limit; --depth) {
        VMSuspendedCall call;
        call.code = VM_Load<CCode*>(record + offsetof(VMCallRecord, running));
        if (call.code == nullptr)
            break;
        const VMInstruction* next = VM_Load<const VMInstruction*>(record + offsetof(VMCallRecord, next));
        // A record without a next instruction reports position 0.
        call.position = next != nullptr ? next->offset : 0;
        call.self = VM_Load<CInstance*>(record + offsetof(VMCallRecord, self));
        call.other = VM_Load<CInstance*>(record + offsetof(VMCallRecord, other));
        call.locals = VM_Load<VXObjectBase*>(record + offsetof(VMCallRecord, locals));
        call.argCount = VM_Load<int32_t>(record + offsetof(VMCallRecord, argCount));
        const uint8_t* caller = VM_Load<uint8_t*>(record + offsetof(VMCallRecord, callerRecord));
        // The caller's arguments begin right above the caller's own record.
        call.args = caller + VM_CALL_RECORD_SIZE;
        callers.push_back(call);
        record = caller;
    }
    return callers;
}

VMSuspendedCall VM_OuterFrameCall(const VMFrame* frame)
{
    VMSuspendedCall call;
    call.code = frame->running;
    call.position = frame->pc;
    call.self = frame->self;
    call.other = frame->other;
    call.locals = frame->locals;
    // Arguments are known only when the child frame saved them; otherwise `args` stays null and
    // `argCount` stays 0.
    if (frame->child != nullptr && frame->child->outerArgs != nullptr) {
        call.args = reinterpret_cast<const uint8_t*>(frame->child->outerArgs);
        call.argCount = frame->child->outerArgc;
    }
    return call;
}

RValue VM_SuspendedArgument(const VMSuspendedCall& call, int32_t i)
{
    // Each argument takes 16 bytes, so argument 2 starts 32 bytes past `args`.
    return VM_LoadValue(call.args + 16 * i);
}
