#include "runner/vm/VMFrameInfo.h"

#include "runner/core/MemoryManager.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFrame.h"

bool VM_CurrentFrame(VMFrameInfo* out)
{
    const VMFrame* frame = VM_RunningFrame;
    if (frame == nullptr)
        return false;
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
    out->line = out->hasLineTable ? VM_GetSourceLineNumber(entry, sourceText, &sourceName) : -1;
    out->sourceName = sourceName;
    out->lineText = VM_GetSourceLineText(out->hasLineTable ? entry : nullptr, sourceText);
    return true;
}
