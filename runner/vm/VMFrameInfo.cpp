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
    out->codeName = frame->name;
    const VMLineEntry* entry = VM_FindLineEntry(frame->lineTable, frame->currentOffset);
    out->hasLineTable = entry != nullptr && frame->sourceText != nullptr;
    out->line = out->hasLineTable ? VM_GetSourceLineNumber(entry, frame->sourceText, &sourceName) : -1;
    out->sourceName = sourceName;
    out->lineText = VM_GetSourceLineText(out->hasLineTable ? entry : nullptr, frame->sourceText);
    return true;
}
