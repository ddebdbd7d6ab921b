#pragma once
// Calling registered built-ins from tests as compiled scripts do: by table
// position through the dispatcher, with an argument array. Raised errors
// come back to the caller (as in a game started by another game) and every
// report is kept with whether it was fatal.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"

inline RValue Real(double x)
{
    RValue v;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    v.val = x;
    return v;
}

// Argument lists own their values: `Args` moves each value in bitwise, so
// that a string or array made for the call carries exactly one reference,
// which the call releases. (A braced list of values would copy them and
// leave the copies' references behind.) An ArgList moves, never copies.
class ArgList {
public:
    ArgList() = default;
    ArgList(ArgList&&) = default;
    ArgList& operator=(ArgList&&) = default;
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;

    // Takes `value` over bitwise: its reference now belongs to the list.
    void Adopt(const RValue& value)
    {
        values.emplace_back();
        std::memcpy(static_cast<void*>(&values.back()), &value, sizeof value);
    }
    void Reserve(size_t n) { values.reserve(n); }
    size_t size() const { return values.size(); }
    RValue& operator[](size_t i) { return values[i]; }

    void ReleaseAll()
    {
        for (RValue& value : values)
            Value_Release(&value);
        values.clear();
    }

private:
    std::vector<RValue> values;
};

template <typename... Values>
ArgList Args(Values... values)
{
    ArgList list;
    list.Reserve(sizeof...(values));
    (list.Adopt(values), ...);
    return list;
}

struct BuiltinReport {
    std::string text;
    bool fatal;
};

class BuiltinCalls {
public:
    // Empties the built-in table and fills it with `registrar`.
    explicit BuiltinCalls(void (*registrar)())
    {
        s_current = this;
        Function_ClearTable();
        registrar();
    }
    ~BuiltinCalls()
    {
        Function_ClearTable();
        Error_FatalShown = false;
        Error_Occurred = false;
        Error_Shutdown();
        s_current = nullptr;
    }
    BuiltinCalls(const BuiltinCalls&) = delete;
    BuiltinCalls& operator=(const BuiltinCalls&) = delete;

    // Calls built-in `name` with `args` (released afterwards) and answers
    // the result, which the caller releases.
    RValue Call(const char* name, ArgList args = {})
    {
        RValue result;
        result.kind = VALUE_UNDEFINED;
        int32_t index = -1;
        if (!Function_Find(name, &index)) {
            ADD_FAILURE() << name << " is not registered";
            return result;
        }
        std::vector<RValue*> pointers;
        for (size_t i = 0; i < args.size(); ++i)
            pointers.push_back(&args[i]);
        Error_Occurred = false;
        // Reports also go to standard output; keep them out of the test log.
        testing::internal::CaptureStdout();
        VM_CallBuiltin(nullptr, nullptr, result, static_cast<int>(args.size()), index, pointers.data());
        testing::internal::GetCapturedStdout();
        Collect();
        args.ReleaseAll();
        return result;
    }

    RValue Call(const char* name, const std::vector<double>& numbers)
    {
        ArgList args;
        for (double x : numbers)
            args.Adopt(Real(x));
        return Call(name, std::move(args));
    }

    // The number a call answers; NaN (and a failure) when it is no number.
    double Number(const char* name, const std::vector<double>& numbers) { return NumberOf(name, Call(name, numbers)); }
    double Number(const char* name, ArgList args = {}) { return NumberOf(name, Call(name, std::move(args))); }

    static double NumberOf(const char* name, RValue result)
    {
        double x = std::nan("");
        if (Value_Kind(&result) == VALUE_NUMBER)
            x = result.val;
        else
            ADD_FAILURE() << name << " answered kind " << result.kind << ", not a number";
        Value_Release(&result);
        return x;
    }

    // True when exactly one report of that kind holding `message` was made
    // since the last check; the reports are cleared either way.
    bool OnlyReport(const std::string& message, bool fatal)
    {
        Collect();
        const bool ok = reports.size() == 1 && reports[0].fatal == fatal
                     && reports[0].text.find(message) != std::string::npos;
        if (!ok) {
            for (const BuiltinReport& r : reports)
                ADD_FAILURE() << (r.fatal ? "fatal: " : "non-fatal: ") << r.text;
            if (reports.empty())
                ADD_FAILURE() << "no report, expected: " << message;
        }
        reports.clear();
        return ok;
    }

    std::vector<BuiltinReport> reports;

private:
    // Takes the report the last call left: a raised (fatal) error ended the
    // game and came back here.
    void Collect()
    {
        if (Error_FatalShown || Error_Occurred) {
            reports.push_back({LastText(), Error_FatalShown});
            Error_FatalShown = false;
            Error_Occurred = false;
        }
    }

    static std::string LastText()
    {
        return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "";
    }

    static inline BuiltinCalls* s_current = nullptr;
    ErrorsReturn m_errorsReturn;
};

inline RValue Text(const char* text)
{
    RValue v;
    v.flags = 0;
    Value_InitString(&v, text);
    return v;
}

// A value of any kind with a raw payload (no holder to release).
inline RValue Raw(uint32_t kind, int64_t payload = 0)
{
    RValue v;
    v.flags = 0;
    v.kind = kind;
    v.v64 = payload;
    return v;
}

inline RValue Undefined() { return Raw(VALUE_UNDEFINED); }

// A one-row array of the given elements.
inline RValue ArrayOf(ArgList elements)
{
    RValue v;
    v.flags = 0;
    v.kind = VALUE_ARRAY;
    v.pArray = RefArray_Create(nullptr);
    for (size_t i = 0; i < elements.size(); ++i)
        Value_ArraySetElement(&v, &elements[i], static_cast<int32_t>(i));
    elements.ReleaseAll();
    return v;
}

inline RValue NumberArray(std::initializer_list<double> numbers)
{
    RValue v;
    v.flags = 0;
    v.kind = VALUE_ARRAY;
    v.pArray = RefArray_Create(nullptr);
    int32_t i = 0;
    for (double x : numbers) {
        RValue e = Real(x);
        Value_ArraySetElement(&v, &e, i++);
    }
    return v;
}

// The numbers of one row of an array value (non-numbers read as NaN).
inline std::vector<double> RowNumbers(const RValue& array, int32_t row = 0)
{
    std::vector<double> out;
    if (Value_Kind(&array) != VALUE_ARRAY || array.pArray == nullptr || row >= array.pArray->rowCount)
        return out;
    const RefArrayRow& r = array.pArray->rows[row];
    for (int32_t i = 0; i < r.length; ++i)
        out.push_back(Value_Kind(&r.items[i]) == VALUE_NUMBER ? r.items[i].val : std::nan(""));
    return out;
}

// Equal numbers, or both NaN.
inline bool SameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
