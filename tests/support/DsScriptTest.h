#pragma once
// A fixture that calls the data-structure built-ins the way compiled scripts
// do: registered by the group's registrar, found by name, called through the
// dispatcher with an array of argument pointers. Error reports come back to
// the caller (as in a game started by another game) and are kept with their
// kind; every structure is released after each test.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"
#include "runner/support/DataStructures.h"

inline RValue Real(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

inline RValue Int32(int32_t x)
{
    RValue v;
    v.v64 = 0;
    v.v32 = x;
    v.flags = 0;
    v.kind = VALUE_INT32;
    return v;
}

inline RValue Int64(int64_t x)
{
    RValue v;
    v.v64 = x;
    v.flags = 0;
    v.kind = VALUE_INT64;
    return v;
}

inline RValue Str(const char* text)
{
    RValue v;
    v.pString = nullptr;
    v.flags = 0;
    v.kind = VALUE_STRING;
    Value_InitString(&v, text);
    return v;
}

inline RValue Undefined()
{
    RValue v;
    v.kind = VALUE_UNDEFINED;
    return v;
}

// A readable form of a result for assertions: "5", "\"a\"", "undefined",
// "int64:7", with " marks:list" / " marks:map" when the kind word carries
// them.
inline std::string Show(const RValue& v)
{
    std::string text;
    switch (Value_Kind(&v)) {
    case VALUE_NUMBER: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", v.val);
        text = buffer;
        break;
    }
    case VALUE_STRING:
        text = "\"" + std::string(Value_GetCString(&v) != nullptr ? Value_GetCString(&v) : "") + "\"";
        break;
    case VALUE_UNDEFINED:
        text = "undefined";
        break;
    case VALUE_INT32:
        text = "int32:" + std::to_string(v.v32);
        break;
    case VALUE_INT64:
        text = "int64:" + std::to_string(v.v64);
        break;
    default:
        text = "kind:" + std::to_string(Value_Kind(&v));
        break;
    }
    if ((v.kind & DS_MARK_LIST) != 0)
        text += " marks:list";
    if ((v.kind & DS_MARK_MAP) != 0)
        text += " marks:map";
    return text;
}

// Appends a freshly made value to `list` without raising its count.
inline void Push(std::vector<RValue>& list, RValue value)
{
    list.emplace_back();
    std::memcpy(static_cast<void*>(&list.back()), &value, sizeof value);
}

struct DsErrorReport {
    std::string text;
    bool fatal;
};

class DsScriptTest : public testing::Test {
public:
    void SetUp() override
    {
        s_current = this;
        Function_ClearTable();
        InitDataStructuresFunctions();
    }

    void TearDown() override
    {
        Ds_FreeAll();
        DsPrecision = 1e-08;
        Function_ClearTable();
        Error_FatalShown = false;
        Error_Occurred = false;
        Error_Shutdown();
        s_current = nullptr;
        EXPECT_TRUE(reports.empty()) << "unexpected report: " << reports[0].text;
    }

    // Calls the registered built-in `name` through the dispatcher. The
    // arguments are consumed (released afterwards); the caller releases the
    // result.
    RValue Call(const char* name, std::initializer_list<RValue> args = {})
    {
        // Take the values over bitwise: the list's own copies are never
        // released, so no count is raised for them.
        std::vector<RValue> owned(args.size());
        if (args.size() != 0)
            std::memcpy(static_cast<void*>(owned.data()), args.begin(), args.size() * sizeof(RValue));
        return Call(name, std::move(owned));
    }

    RValue Call(const char* name, std::vector<RValue>&& args)
    {
        RValue result = Undefined();
        int32_t index = -1;
        if (!Function_Find(name, &index)) {
            ADD_FAILURE() << name << " is not registered";
            return result;
        }
        std::vector<RValue*> pointers;
        for (RValue& arg : args)
            pointers.push_back(&arg);
        Engine([&] { VM_CallBuiltin(nullptr, nullptr, result, int(args.size()), index, pointers.data()); });
        for (RValue& arg : args)
            Value_Release(&arg);
        return result;
    }

    // Runs engine code that may report, keeping the report.
    template <typename F>
    void Engine(F&& run)
    {
        Error_Occurred = false;
        // Reports also go to standard output; keep them out of the test log.
        testing::internal::CaptureStdout();
        run();
        testing::internal::GetCapturedStdout();
        if (Error_Occurred) {
            reports.push_back({Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "", Error_FatalShown});
            Error_FatalShown = false;
            Error_Occurred = false;
        }
    }

    // The result in the form of `Show`, released.
    std::string CallShow(const char* name, std::initializer_list<RValue> args = {})
    {
        RValue result = Call(name, args);
        std::string text = Show(result);
        Value_Release(&result);
        return text;
    }

    std::string CallShow(const char* name, std::vector<RValue>&& args)
    {
        RValue result = Call(name, std::move(args));
        std::string text = Show(result);
        Value_Release(&result);
        return text;
    }

    double CallReal(const char* name, std::initializer_list<RValue> args = {})
    {
        RValue result = Call(name, args);
        double value = Value_Kind(&result) == VALUE_NUMBER ? result.val : -12345.0;
        Value_Release(&result);
        return value;
    }

    // True when exactly one report was made since the last check, of that
    // kind and containing `message`; the reports are then cleared.
    bool OnlyReport(const std::string& message, bool fatal)
    {
        bool ok = reports.size() == 1 && reports[0].fatal == fatal
               && reports[0].text.find(message) != std::string::npos;
        if (!ok)
            for (const DsErrorReport& r : reports)
                ADD_FAILURE() << (r.fatal ? "fatal: " : "non-fatal: ") << r.text;
        reports.clear();
        return ok;
    }

    bool OnlyMissingReport() { return OnlyReport("Data structure with index does not exist.", false); }

    std::vector<DsErrorReport> reports;

private:
    ErrorsReturn m_errorsReturn;
    static inline DsScriptTest* s_current = nullptr;
};
