#pragma once
// Shared by the value, array and memory tests: raised errors that come back
// to the test, and small value makers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"

// While alive, a raised error returns to its caller (as in a game started by
// another game) and its report is kept, so that a test sees every message.
class RaisedErrors {
public:
    RaisedErrors() = default;
    ~RaisedErrors()
    {
        Error_FatalShown = false;
        Error_Occurred = false;
        Error_Shutdown();
    }
    RaisedErrors(const RaisedErrors&) = delete;
    RaisedErrors& operator=(const RaisedErrors&) = delete;

    // True when exactly one error was raised and its report holds `message`
    // as a line of its own.
    bool Only(const std::string& message)
    {
        Collect();
        return reports.size() == 1 && reports[0].find("\n" + message + "\n") != std::string::npos;
    }
    size_t Count()
    {
        Collect();
        return reports.size();
    }
    void Clear()
    {
        Collect();
        reports.clear();
    }
    // The reports raised since the last look.
    const std::vector<std::string>& Reports()
    {
        Collect();
        return reports;
    }

private:
    // A raised error leaves its report behind and marks the run as ending;
    // taking the report lets the next error be reported again.
    void Collect()
    {
        if (!Error_FatalShown)
            return;
        reports.emplace_back(Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "");
        Error_FatalShown = false;
        Error_Occurred = false;
    }

    ErrorsReturn m_errorsReturn;
    std::vector<std::string> reports;
};

inline RValue MakeNumber(double x)
{
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = x;
    return value;
}

inline RValue MakeBool(double x)
{
    RValue value;
    value.kind = VALUE_BOOL;
    value.val = x;
    return value;
}

inline RValue MakeInt32(int32_t x)
{
    RValue value;
    value.kind = VALUE_INT32;
    value.v32 = x;
    return value;
}

inline RValue MakeInt64(int64_t x)
{
    RValue value;
    value.kind = VALUE_INT64;
    value.v64 = x;
    return value;
}

inline RValue MakeKind(uint32_t kind)
{
    RValue value;
    value.kind = kind;
    return value;
}

// A value released when the test's scope ends.
struct HeldValue {
    HeldValue() = default;
    explicit HeldValue(const char* text) { Value_InitString(&value, text); }
    ~HeldValue() { Value_Release(&value); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;

    RValue value;
};

// The text form of a value, as built in a fresh 16-byte block.
inline std::string TextOf(const RValue& value)
{
    int32_t capacity = 16;
    char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    char* cursor = start;
    Value_AppendText(&cursor, &start, &capacity, &value);
    std::string text(start, size_t(cursor - start));
    MemoryManager_Free(start);
    return text;
}
