/*
 * Implements the typed argument getters and the string scratch area. Each number getter first
 * passes the argument through NumericView, which converts digit-led strings and objects with
 * F_JS_ToNumber. The getter then accepts only the number, bool, int32 and int64 kinds and reports
 * anything else by position. VXGS turns non-string values into text in the scratch area, which is
 * a chain of blocks. StringScratch_Alloc cuts from the newest block, GrowScratch chains a larger
 * block when it is full, and StringScratch_Reset frees all but the newest block and starts it
 * over.
 */
#include "runner/core/Arguments.h"

#include <cstring>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/Value.h"
#include "runner/core/ValueOps.h"

namespace {

// The scratch area: one current block that texts are cut from, and the
// blocks it grew out of, kept (linked through a header in front of their
// texts) until the next reset so that earlier texts stay valid.
struct ScratchBlock {
    // The header sits in front of each block's text bytes and links to the block that was current
    // before it.
    ScratchBlock* previous;
};

struct StringScratchArea {
    char* begin = nullptr;       // texts of the current block
    uint32_t used = 0;
    // Counts text bytes only, not the header.
    uint32_t capacity = 0;
    ScratchBlock* current = nullptr;
};

StringScratchArea StringScratch;

// The largest block, in text bytes, that GrowScratch will allocate.
constexpr uint64_t kScratchLimit = 0x7FFFFFFFu;
constexpr int32_t kTextStartSize = 16;

void ReportIncorrectType(const RValue& arg, int index, const char* expecting)
{
    Error_Raise("%s argument %d incorrect type (%s) expecting a %s", Function_CurrentName(), index + 1,
                Value_KindName(&arg), expecting);
}

bool IsDigitLedString(const RValue& arg)
{
    if (Value_Kind(&arg) != VALUE_STRING)
        return false;
    const char* text = Value_GetCString(&arg);
    // A string with no text counts as not digit-led.
    return text != nullptr && text[0] >= '0' && text[0] <= '9';
}

// Digit-led strings and objects are read as the number they convert to:
// answers the value to read, which is `converted` when a conversion ran.
const RValue& NumericView(const RValue& arg, RValue& converted)
{
    Value_CheckBool(&arg);
    if (IsDigitLedString(arg) || Value_Kind(&arg) == VALUE_OBJECT) {
        F_JS_ToNumber(&converted, &arg);
        return converted;
    }
    return arg;
}

// Kinds every number getter takes as they are.
bool IsPlainNumber(uint32_t kind)
{
    return kind == VALUE_NUMBER || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// Numbers and bools keep their payload in val; the integer kinds are widened to double.
double RealOf(const RValue& value)
{
    switch (Value_Kind(&value)) {
    case VALUE_INT32:
        return double(value.v32);
    case VALUE_INT64:
        return double(value.v64);
    default:
        return value.val;
    }
}

// The low 32 bits of a plain number kind.
int32_t LowWordOf(const RValue& value)
{
    switch (Value_Kind(&value)) {
    case VALUE_INT32:
        return value.v32;
    case VALUE_INT64:
        return int32_t(value.v64);
    default:
        // Doubles are truncated toward zero to 64 bits and then cut to 32 bits; for example,
        // 4294967297.7 truncates to 4294967297 and gives 1.
        return int32_t(Real_TruncToInt64(value.val));
    }
}

void ReportNaN(const RValue& arg, int index)
{
    if (Value_Kind(&arg) == VALUE_STRING)
        Error_Raise("%s argument %d unable to convert to integer from provided string (%s), result is nan",
                    Function_CurrentName(), index + 1, Value_GetCString(&arg));
    else
        Error_Raise("%s argument %d unable to convert to integer, result is nan", Function_CurrentName(),
                    index + 1);
}

// The text form of a value, copied into the scratch area.
const char* ScratchText(const RValue& value)
{
    int32_t capacity = kTextStartSize;
    auto* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    if (start == nullptr)
        return nullptr;
    char* cursor = start;
    // Value_AppendText may grow the buffer through start and capacity, which is why both are
    // passed by address. The final capacity, not the text length, sizes the scratch copy.
    Value_AppendText(&cursor, &start, &capacity, &value);
    *cursor = '\0';
    char* copy = StringScratch_Alloc(uint32_t(capacity));
    if (copy != nullptr)
        std::memcpy(copy, start, size_t(cursor - start) + 1);
    // The temporary buffer is freed whether or not the copy succeeded; a failed scratch allocation
    // makes the result null.
    MemoryManager_Free(start);
    return copy;
}

bool GrowScratch(uint32_t n)
{
    // The new block is the largest of 1.5 × the old capacity, 1.5 × (used + n) and n. For example,
    // capacity 100 with 90 used and n 20 gives max(150, 165, 20) = 165 bytes.
    uint64_t grown = uint64_t(StringScratch.capacity) * 3 / 2;
    uint64_t needed = (uint64_t(StringScratch.used) + n) * 3 / 2;
    if (needed > grown)
        grown = needed;
    if (grown < n)
        grown = n;
    if (grown > kScratchLimit)
        return false;
    auto* block = static_cast<ScratchBlock*>(
        MemoryManager_Alloc(uint32_t(sizeof(ScratchBlock) + grown), __FILE__, __LINE__, false));
    if (block == nullptr)
        return false;
    // The old block is chained rather than freed, because texts already handed out from it must
    // stay valid until the reset.
    block->previous = StringScratch.current;
    StringScratch.current = block;
    StringScratch.begin = reinterpret_cast<char*>(block + 1);
    StringScratch.capacity = uint32_t(grown);
    // The new block starts empty; space left over in the old block is not reused.
    StringScratch.used = 0;
    return true;
}

}  // namespace

bool VXGB(const RValue* args, int index)
{
    const RValue& arg = args[index];
    Value_CheckBool(&arg);
    switch (Value_Kind(&arg)) {
    case VALUE_NUMBER:
        return arg.val > 0.5;
    case VALUE_BOOL:
        return arg.val != 0.0;
    case VALUE_INT32:
        return arg.v32 > 0;
    case VALUE_INT64:
        return arg.v64 > 0;
    case VALUE_UNDEFINED:
        return false;
    default:
        ReportIncorrectType(arg, index, "Number (VXGB)");
        return false;
    }
}

float VXGF(const RValue* args, int index)
{
    RValue converted;
    const RValue& value = NumericView(args[index], converted);
    if (!IsPlainNumber(Value_Kind(&value))) {
        ReportIncorrectType(args[index], index, "Number (VXGF)");
        return 0.0f;
    }
    switch (Value_Kind(&value)) {
    case VALUE_INT32:
        return float(value.v32);
    case VALUE_INT64:
        return float(value.v64);  // one rounding, not two through double
    default:
        return float(value.val);
    }
}

double VXGR(const RValue* args, int index)
{
    RValue converted;
    const RValue& value = NumericView(args[index], converted);
    if (!IsPlainNumber(Value_Kind(&value))) {
        ReportIncorrectType(args[index], index, "Number (VXGR)");
        return 0.0;
    }
    return RealOf(value);
}

int32_t VXGI32(const RValue* args, int index)
{
    const RValue& arg = args[index];
    RValue converted;
    const RValue& value = NumericView(arg, converted);
    if (!IsPlainNumber(Value_Kind(&value))) {
        ReportIncorrectType(arg, index, "Number (VXGI32)");
        return 0;
    }
    // The NaN report applies only when a conversion ran; a plain number goes straight to
    // LowWordOf.
    if (&value == &converted && JS_IsNaNValue(value.val))
        ReportNaN(arg, index);
    return LowWordOf(value);
}

uint32_t VXGU32(const RValue* args, int index)
{
    RValue converted;
    const RValue& value = NumericView(args[index], converted);
    uint32_t kind = Value_Kind(&value);
    if (!IsPlainNumber(kind)) {
        ReportIncorrectType(args[index], index, "Number (VXGU32)");
        return 0;
    }
    // Negative doubles and bools take a 32-bit truncation, so -1.5 gives -1 and wraps to
    // 4294967295. Other values take the low word of the 64-bit truncation.
    if ((kind == VALUE_NUMBER || kind == VALUE_BOOL) && value.val < 0.0)
        return uint32_t(Real_TruncToInt32(value.val));
    return uint32_t(LowWordOf(value));
}

int64_t VXGInt64(const RValue* args, int index)
{
    RValue converted;
    const RValue& value = NumericView(args[index], converted);
    // This getter tests the kind itself rather than calling IsPlainNumber, so undefined and
    // strings not led by a digit fall to the report expecting "Number".
    switch (Value_Kind(&value)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        return Real_TruncToInt64(value.val);
    case VALUE_INT32:
        return value.v32;
    case VALUE_INT64:
        return value.v64;
    default:
        ReportIncorrectType(args[index], index, "Number");
        return 0;
    }
}

int32_t VXGPtrOrNumber(const RValue* args, int index)
{
    const RValue& arg = args[index];
    // There is no NumericView here, so strings are refused even when they are digit-led.
    switch (Value_Kind(&arg)) {
    case VALUE_NUMBER:
        return Real_TruncToInt32(arg.val);
    case VALUE_PTR:
        // A pointer gives the low 32 bits of its address.
        return int32_t(reinterpret_cast<uintptr_t>(arg.ptr));
    case VALUE_INT32:
        return arg.v32;
    case VALUE_INT64:
        return int32_t(arg.v64);
    default:
        ReportIncorrectType(arg, index, "Number or Pointer");
        return -1;
    }
}

const char* VXGS(const RValue* args, int index)
{
    const RValue& arg = args[index];
    switch (Value_Kind(&arg)) {
    case VALUE_STRING:
        // Returns the string's own text rather than a scratch copy.
        return Value_GetCString(&arg);
    case VALUE_NUMBER:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_OBJECT:
        return ScratchText(arg);
    default:
        ReportIncorrectType(arg, index, "String (VXGS)");
        return nullptr;
    }
}

char* StringScratch_Alloc(uint32_t n)
{
    // The sum is taken in 64 bits so that used + n cannot wrap. When the text does not fit, a new
    // block is made and the text is cut from its start.
    if (uint64_t(StringScratch.used) + n > StringScratch.capacity && !GrowScratch(n))
        return nullptr;
    char* at = StringScratch.begin + StringScratch.used;
    StringScratch.used += n;
    return at;
}

void StringScratch_Reset()
{
    // The current block survives with its capacity, so a steady load stops allocating after it has
    // grown enough. The older blocks are freed from newest to oldest.
    ScratchBlock* current = StringScratch.current;
    if (current != nullptr) {
        ScratchBlock* older = current->previous;
        while (older != nullptr) {
            ScratchBlock* next = older->previous;
            MemoryManager_Free(older);
            older = next;
        }
        current->previous = nullptr;
    }
    // Resetting used lets the next texts overwrite the current block's earlier ones.
    StringScratch.used = 0;
}
