#include "runner/debugger/DebuggerEvaluation.h"

#include <cstring>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableNames.h"
#include "runner/vm/VMFrame.h"
#include "runner/vm/VMFrameInfo.h"
#include "runner/vm/VMHandlers.h"

namespace {

// The instance fragments run on while no byte code is paused: made on first
// use, kept for later evaluations, gone with the debug server.
CInstance* g_evaluationInstance = nullptr;

bool ReadVariableFixups(DebugReader& request, DebugEvaluationCode* out)
{
    uint32_t count = 0;
    if (!request.U32(&count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        DebugEvaluationCode::VariableFixup fixup;
        uint32_t pairs = 0;
        if (!request.String(&fixup.name) || !request.U32(&pairs) || pairs > request.Left() / 8)
            return false;
        for (uint32_t p = 0; p < pairs; ++p) {
            uint32_t kind = 0;
            uint32_t offset = 0;
            request.U32(&kind);
            request.U32(&offset);
            fixup.places.emplace_back(kind, offset);
        }
        out->variables.push_back(std::move(fixup));
    }
    return true;
}

bool ReadFunctionFixups(DebugReader& request, DebugEvaluationCode* out)
{
    uint32_t count = 0;
    if (!request.U32(&count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        DebugEvaluationCode::FunctionFixup fixup;
        uint32_t offsets = 0;
        if (!request.String(&fixup.name) || !request.U32(&offsets) || offsets > request.Left() / 4)
            return false;
        fixup.offsets.resize(offsets);
        for (uint32_t& offset : fixup.offsets)
            request.U32(&offset);
        out->functions.push_back(std::move(fixup));
    }
    return true;
}

// The operand word a fix-up names: 4 bytes past the instruction word at
// `offset`, wholly inside the code.
uint8_t* OperandWord(std::vector<uint8_t>& code, uint32_t offset)
{
    if (uint64_t(offset) + 8 > code.size())
        return nullptr;
    return code.data() + offset + 4;
}

void StoreWord(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, 4);
}

uint32_t LoadWord(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

// The name of the code the interpreter runs now, whose locals a fragment
// may name; null while no byte code runs.
const char* RunningCodeName()
{
    VMFrameInfo frame{};
    return VM_CurrentFrame(&frame) ? frame.codeName : nullptr;
}

// Writes the game's numbers into the fragment; false (with the reason)
// when a place lies outside it or a name means nothing here.
bool Patch(DebugEvaluationCode& e, std::string* why)
{
    for (const DebugEvaluationCode::VariableFixup& fixup : e.variables) {
        for (const auto& [kind, offset] : fixup.places) {
            uint8_t* word = OperandWord(e.code, offset);
            const int32_t id = Code_Variable_Find(fixup.name.c_str(), int32_t(kind), RunningCodeName());
            if (word == nullptr || id < 0) {
                *why = "variable " + fixup.name + (word == nullptr ? " is patched outside the code" : " is unknown");
                return false;
            }
            StoreWord(word, (LoadWord(word) & 0xF0000000u) | (uint32_t(id) & 0x0FFFFFFFu));
        }
    }
    for (const DebugEvaluationCode::FunctionFixup& fixup : e.functions) {
        int32_t index = -1;
        if (!Function_Find(fixup.name.c_str(), &index) || index < 0) {
            *why = "function " + fixup.name + " is unknown";
            return false;
        }
        for (uint32_t offset : fixup.offsets) {
            uint8_t* word = OperandWord(e.code, offset);
            if (word == nullptr) {
                *why = "function " + fixup.name + " is patched outside the code";
                return false;
            }
            StoreWord(word, uint32_t(index));
        }
    }
    // A string of the fragment's own table: the operand word at `offset`
    // keeps the entry's number, the instruction word before it becomes the
    // push of that entry (the verifier checks the number against the table).
    for (uint32_t offset : e.stringFixups) {
        if (offset < 4 || uint64_t(offset) + 4 > e.code.size()) {
            *why = "a string is patched outside the code";
            return false;
        }
        StoreWord(e.code.data() + offset - 4, VM_PUSH_DEBUG_STRING);
    }
    return true;
}

// The fragment's string table, set for the interpreter while the fragment
// is verified and runs; the previous one (a condition met inside a watch)
// comes back after.
class DebugStringScope {
public:
    explicit DebugStringScope(const std::vector<std::string>* strings) : m_previous(VM_DebugStrings)
    {
        VM_DebugStrings = strings;
    }
    ~DebugStringScope() { VM_DebugStrings = m_previous; }
    DebugStringScope(const DebugStringScope&) = delete;
    DebugStringScope& operator=(const DebugStringScope&) = delete;

private:
    const std::vector<std::string>* m_previous;
};

// A code entry over a copy of the patched fragment; null when the
// verifier refuses it.
CCode* VerifiedEntry(const DebugEvaluationCode& e)
{
    if (e.code.empty() || e.code.size() % 4 != 0 || e.code.size() > uint32_t(INT32_MAX))
        return nullptr;
    auto* buffer = new VMBuffer();
    buffer->size = int32_t(e.code.size());
    buffer->code = static_cast<uint8_t*>(MemoryManager_Alloc(uint32_t(e.code.size()), __FILE__, __LINE__, false));
    std::memcpy(buffer->code, e.code.data(), e.code.size());
    buffer->ownsCode = true;
    auto* entry = new CCode(-1, 0);
    delete entry->byteCode;
    entry->byteCode = buffer;
    entry->unlisted = true;
    entry->text = "watch";
    entry->compiledEntry = nullptr;
    buffer->Prepare();
    if (buffer->instructions == nullptr) {
        delete entry;
        return nullptr;
    }
    return entry;
}

}  // namespace

bool Debug_ReadEvaluationCode(DebugReader& request, DebugEvaluationCode* out)
{
    uint32_t size = 0;
    if (!request.String(&out->name) || !request.U32(&size) || !request.Bytes(size, &out->code))
        return false;
    if (!ReadVariableFixups(request, out) || !ReadFunctionFixups(request, out))
        return false;
    uint32_t count = 0;
    if (!request.U32(&count) || count > request.Left() / 4)
        return false;
    out->strings.resize(count);
    for (std::string& text : out->strings)
        if (!request.String(&text))
            return false;
    if (!request.U32(&count) || count > request.Left() / 4)
        return false;
    out->stringFixups.resize(count);
    for (uint32_t& offset : out->stringFixups)
        request.U32(&offset);
    return true;
}

bool Debug_RunCode(DebugEvaluationCode code, RValue* result)
{
    std::string why;
    const DebugStringScope strings(&code.strings);
    CCode* entry = Patch(code, &why) ? VerifiedEntry(code) : nullptr;
    if (entry == nullptr) {
        MainConsole->Output("Debugger: evaluation of %s refused: %s\n", code.name.c_str(),
                            why.empty() ? "its byte code does not pass the verifier" : why.c_str());
        return false;
    }
    const VMFrame* paused = VM_RunningFrame;
    CInstance* self = paused != nullptr ? paused->self : nullptr;
    CInstance* other = paused != nullptr ? paused->other : nullptr;
    if (paused == nullptr) {
        if (g_evaluationInstance == nullptr)
            g_evaluationInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
        self = other = g_evaluationInstance;
    }
    const bool suppressed = Error_Suppressed;
    const bool dialogs = Error_DialogsAllowed;
    const int32_t stepMode = Debug_StepMode;
    Error_Suppressed = true;
    Error_DialogsAllowed = false;
    Error_CodeFailed = false;
    Debug_StepMode = -1;
    VM_ExecuteCode(entry, self, other, result, paused != nullptr ? paused->locals : nullptr, 0, nullptr, 0, nullptr);
    const bool failed = Error_CodeFailed;
    Debug_StepMode = stepMode;
    Error_CodeFailed = false;
    Error_DialogsAllowed = dialogs;
    Error_Suppressed = suppressed;
    delete entry;
    if (failed)
        Value_Release(result);
    return !failed;
}

bool Debug_EvaluateCondition(const std::vector<uint8_t>& condition)
{
    DebugReader reader(condition.data(), condition.size());
    DebugEvaluationCode code;
    if (!Debug_ReadEvaluationCode(reader, &code))
        return true;
    RValue result;
    if (!Debug_RunCode(std::move(code), &result))
        return true;
    const bool stops = result.val > 0.5;
    Value_Release(&result);
    return stops;
}

void Debug_FreeEvaluationInstance()
{
    delete g_evaluationInstance;
    g_evaluationInstance = nullptr;
}
