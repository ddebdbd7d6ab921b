// Preparing a buffer's handlers, and building code entries over their CODE
// records when the game runs byte code.
#include <cstring>
#include <string>

#include "runner/core/Code.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/CodeChunks.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/vm/VMFormat.h"
#include "runner/vm/VMHandlers.h"
#include "runner/vm/VMVerify.h"

namespace {

// The fast form of an instruction, or its slot's handler.
VMHandler ChooseHandler(uint32_t word, const uint8_t* operand)
{
    uint32_t slot = VM_Slot(word);
    const bool hasOperand = (word & VM_OPERAND_FLAG) != 0;
    if (slot == 5 && hasOperand && VM_FirstType(word) == VM_TYPE_VARIABLE &&
        VM_SecondType(word) == VM_TYPE_VARIABLE && VM_Field16(word) == VM_SCOPE_LOCAL)
        return VM_PopLocal;
    if (slot == 7 && VM_Mode(word) == 0 && ((word >> 16) & 0xFF) == 0x52)
        return VM_ConvIntToValue;
    if (slot == 25 && VM_FirstType(word) == VM_TYPE_INT && hasOperand) {
        int32_t index = VM_Load<int32_t>(operand);
        if (index >= 0 && index < VM_SCRIPT_BASE)
            return VM_CallBuiltinFast;
        if (index >= VM_SCRIPT_BASE && index < VM_EXTENSION_BASE && index != VM_SCRIPT_EXECUTE)
            return VM_CallScriptFast;
        return VM_Call;
    }
    return VM_HandlerTable[slot];
}

int32_t CountInstructions(const uint8_t* code, int32_t size)
{
    int32_t count = 0;
    for (int32_t at = 0; at + 4 <= size; at += VM_InstructionLength(VM_Load<uint32_t>(code + at)))
        ++count;
    return count;
}

}  // namespace

VMBuffer::~VMBuffer()
{
    MemoryManager_Free(handlers);
    MemoryManager_Free(indexOfWord);
    if (ownsCode)
        MemoryManager_Free(code);
}

void VMBuffer::Prepare()
{
    if (handlers != nullptr)
        return;
    std::string error;
    if (!VM_VerifyCode(code, size, startOffset, &maxStack, &error))
        return;
    const int32_t count = CountInstructions(code, size);
    handlers = static_cast<VMHandler*>(
        MemoryManager_Alloc(uint32_t(count + 1) * sizeof(VMHandler), __FILE__, __LINE__, true));
    indexOfWord = static_cast<int32_t*>(
        MemoryManager_Alloc(uint32_t(size / 4 + 1) * sizeof(int32_t), __FILE__, __LINE__, true));
    int32_t position = 0;
    for (int32_t at = 0; at + 4 <= size; ++position) {
        uint32_t word = VM_Load<uint32_t>(code + at);
        indexOfWord[at / 4] = position;
        handlers[position] = ChooseHandler(word, code + at + 4);
        at += VM_InstructionLength(word);
    }
    // The spare entry and the end of the code: a jump to the end lands on it.
    indexOfWord[size / 4] = position;
    handlers[position] = VM_HandlerTable[0];
}

void Code_BuildByteCode(CCode* entry)
{
    if (entry->codeIndex < 0 || uint32_t(entry->codeIndex) >= CodeChunks.count || CodeChunks.offsets == nullptr)
        return;
    uint32_t record = Wad_U32At(CodeChunks.offsets + 4 * uint32_t(entry->codeIndex));
    const bool newLayout = GameHeader.bytecode15;
    if (!Wad_RangeInside(record, newLayout ? 20 : 8))
        return;
    const uint8_t* at = Wad_Image + record;
    const char* name = Wad_String(Wad_U32At(at));
    uint32_t length = Wad_U32At(at + 4);
    int64_t start = int64_t(record) + 8;
    auto* buffer = new VMBuffer();
    if (newLayout) {
        start = int64_t(record) + 12 + Wad_S32At(at + 12);
        buffer->localCount = at[8] | at[9] << 8;
        buffer->argWord = at[10] | at[11] << 8;
        entry->startOffset = int32_t(Wad_U32At(at + 16));
        buffer->startOffset = entry->startOffset;
    }
    if (start < 0 || !Wad_RangeInside(uint64_t(start), length)) {
        delete buffer;
        return;
    }
    buffer->code = Wad_Image + start;
    buffer->size = int32_t(length);
    entry->byteCode = buffer;
    entry->text = name != nullptr ? name : "";
    entry->functionName = entry->text;
    entry->localsCount = buffer->localCount;
    entry->argumentCount = buffer->argWord & 0x1FFF;
    entry->codeFlags = buffer->argWord >> 13;
}
