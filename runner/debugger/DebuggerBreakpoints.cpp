#include "runner/debugger/DebuggerBreakpoints.h"

#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/GameHeader.h"
#include "runner/debugger/BreakpointTable.h"
#include "runner/debugger/DebuggerEvaluation.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/object/Profiler.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMFrame.h"
#include "runner/vm/VMHandlers.h"

namespace {

// The word at an address the debugger named, when the address is the start
// of an instruction of byte code the verifier accepts.
uint32_t* InstructionAt(uint64_t address)
{
    CCode* code = nullptr;
    uint32_t offset = 0;
    if (!Debug_CodeAt(address, &code, &offset) || offset % 4 != 0)
        return nullptr;
    VMBuffer* buffer = code->byteCode;
    buffer->Prepare();
    if (buffer->instructions == nullptr || buffer->indexOfWord == nullptr)
        return nullptr;
    const int32_t index = buffer->indexOfWord[offset / 4];
    if (index < 0 || buffer->instructions[index].offset != int32_t(offset))
        return nullptr;
    return reinterpret_cast<uint32_t*>(buffer->code + offset);
}

}  // namespace

bool Debug_SetBreakpoints(DebugReader& request)
{
    uint32_t count = 0;
    if (!request.U32(&count))
        return false;
    const bool wasArmed = Debug_LinkBreakpointsArmed();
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
    if (wasArmed)
        Debug_ArmLinkBreakpoints();
    return whole;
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
