// The text form of values.
//
// Arrays and objects carry a visit stamp. A conversion started from the
// outside (depth 0) moves the base stamp to the newest counter value, so
// every array and object may be entered once; before each element after the
// first of a row the base moves up again, so a shared sub-array prints in
// full every time it occurs there. An array or object that is being
// converted further up (one that contains itself) is not entered again: it
// shows as an array already visited ('{  }') or as nothing for an object, so
// the conversion always ends.

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"

namespace {

int32_t g_stampCounter = 0;
int32_t g_conversionDepth = 0;
int32_t g_baseStamp = 0;

// The stamp of an array or object while its own contents are converted:
// never below any base, so it is not entered again.
constexpr int32_t kStampInProgress = INT32_MAX;

int32_t NextStamp()
{
    // Stamps stay positive and below the in-progress mark.
    g_stampCounter = g_stampCounter >= kStampInProgress - 1 ? 1 : g_stampCounter + 1;
    return g_stampCounter;
}

struct TextTarget {
    char** cursor;
    char** start;
    int32_t* capacity;

    void Append(const char* text) const { TextCursor_Append(cursor, start, capacity, text); }
};

void AppendNumber(const TextTarget& out, double x)
{
    char buffer[512];
    if (std::isnan(x)) {
        out.Append("NaN");
        return;
    }
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (x >= -kTwoTo63 && x < kTwoTo63 && double(int64_t(x)) == x)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(int64_t(x)));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", x);
    out.Append(buffer);
}

void AppendArray(const TextTarget& out, RefArray* array)
{
    out.Append("{ ");
    if (array != nullptr && array->visitStamp < g_baseStamp) {
        int32_t stamp = g_stampCounter;
        array->visitStamp = kStampInProgress;
        for (int32_t r = 0; r < array->rowCount; ++r) {
            const RefArrayRow& row = array->rows[r];
            out.Append("{ ");
            for (int32_t c = 0; c < row.length; ++c) {
                if (c > 0) {
                    g_baseStamp = g_stampCounter;
                    out.Append(",");
                }
                Value_AppendText(out.cursor, out.start, out.capacity, &row.items[c]);
            }
            out.Append(" }, ");
        }
        array->visitStamp = stamp;
    }
    out.Append(" }");
}

void AppendObject(const TextTarget& out, VXObjectBase* object)
{
    if (object == nullptr) {
        out.Append("null");
        return;
    }
    if (VXObjectBase_GetVisitStamp(object) >= g_baseStamp)
        return;
    int32_t stamp = g_stampCounter;
    VXObjectBase_SetVisitStamp(object, kStampInProgress);
    RValue method;
    ScriptRuntime_GetProperty(object, &method, "toString");
    if (ScriptRuntime_IsCallable(&method)) {
        RValue result;
        ScriptRuntime_CallValue(object, &result, &method, 0, nullptr);
        if (const char* text = Value_GetCString(&result))
            out.Append(text);
        Value_Release(&result);
    }
    Value_Release(&method);
    VXObjectBase_SetVisitStamp(object, stamp);
}

void AppendFormatted(const TextTarget& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void AppendFormatted(const TextTarget& out, const char* format, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    out.Append(buffer);
}

void AppendByKind(const TextTarget& out, const RValue* value)
{
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
        AppendNumber(out, value->val);
        break;
    case VALUE_STRING:
        if (const char* text = Value_GetCString(value))
            out.Append(text);
        break;
    case VALUE_ARRAY:
        AppendArray(out, value->pArray);
        break;
    case VALUE_PTR:
        AppendFormatted(out, "%p", value->ptr);
        break;
    case VALUE_UNDEFINED:
        out.Append("undefined");
        break;
    case VALUE_OBJECT:
        AppendObject(out, value->pObject);
        break;
    case VALUE_INT32:
        AppendFormatted(out, "%d", value->v32);
        break;
    case VALUE_INT64:
        AppendFormatted(out, "%lld", static_cast<long long>(value->v64));
        break;
    case VALUE_BOOL:
        Value_CheckBool(value);
        out.Append(value->val == 0.0 ? "0" : "1");
        break;
    case VALUE_UNSET:
        Error_Raise("STRING argument is unset");
        break;
    default:
        break;
    }
}

}  // namespace

void TextCursor_Append(char** cursor, char** start, int32_t* capacity, const char* text)
{
    size_t length = std::strlen(text);
    size_t used = *start != nullptr ? size_t(*cursor - *start) : 0;
    if (used + length + 1 > size_t(*capacity)) {
        size_t wanted = std::max(size_t(*capacity) * 2, used + length + 2);
        if (wanted > size_t(INT32_MAX))
            return;
        char* grown = static_cast<char*>(MemoryManager_Realloc(*start, uint32_t(wanted), __FILE__, __LINE__));
        if (grown == nullptr)
            return;
        *start = grown;
        *capacity = int32_t(wanted);
        *cursor = grown + used;
    }
    std::memcpy(*cursor, text, length + 1);
    *cursor += length;
}

void Value_AppendText(char** cursor, char** start, int32_t* capacity, const RValue* value)
{
    NextStamp();
    if (g_conversionDepth == 0)
        g_baseStamp = g_stampCounter;
    ++g_conversionDepth;
    AppendByKind(TextTarget{cursor, start, capacity}, value);
    --g_conversionDepth;
}
