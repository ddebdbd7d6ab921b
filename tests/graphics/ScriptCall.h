#pragma once
// Calling registered built-ins from tests, with their error reports caught:
// errors are reported headless and come back to the caller (as they do in a
// game started by another game), and each report is kept with its kind.

#include "common/ErrorsReturn.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ErrorReport {
    std::string text;
    bool fatal;
};

class ScriptCalls {
public:
    ScriptCalls()
    {
        s_current = this;
        Function_ClearTable();
    }
    ~ScriptCalls()
    {
        Function_ClearTable();
        Error_FatalShown = false;
        Error_Occurred = false;
        Error_Shutdown();
        s_current = nullptr;
    }
    ScriptCalls(const ScriptCalls&) = delete;
    ScriptCalls& operator=(const ScriptCalls&) = delete;

    // Calls the built-in `name`; the arguments stay the caller's. Answers
    // the result, which the caller releases.
    RValue Call(const char* name, std::vector<RValue> args = {})
    {
        int32_t index = -1;
        BuiltinFunctionPtr function = nullptr;
        RValue result;
        result.kind = VALUE_UNDEFINED;
        if (!Function_Find(name, &index)) {
            ADD_FAILURE() << name << " is not registered";
            return result;
        }
        Function_GetEntry(index, nullptr, &function, nullptr);
        Error_Occurred = false;
        // Reports also go to standard output; keep them out of the test log.
        testing::internal::CaptureStdout();
        function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        testing::internal::GetCapturedStdout();
        for (RValue& arg : args)
            Value_Release(&arg);
        if (Error_Occurred) {
            reports.push_back({Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "", Error_FatalShown});
            Error_FatalShown = false;
            Error_Occurred = false;
        }
        return result;
    }

    bool Registered(const char* name) const
    {
        int32_t index = -1;
        return Function_Find(name, &index);
    }

    // True when exactly one report was made since the last check, of that
    // kind and containing `message`; the reports are then cleared.
    bool OnlyReport(const std::string& message, bool fatal)
    {
        bool ok = reports.size() == 1 && reports[0].fatal == fatal
               && reports[0].text.find(message) != std::string::npos;
        if (!ok) {
            for (const ErrorReport& r : reports)
                ADD_FAILURE() << (r.fatal ? "fatal: " : "non-fatal: ") << r.text;
        }
        reports.clear();
        return ok;
    }

    std::vector<ErrorReport> reports;

private:
    ErrorsReturn m_errorsReturn;
    static inline ScriptCalls* s_current = nullptr;
};

inline RValue Real(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}
