/*
 * Gives tests a fixture that rebuilds the built-in table with the networking group before each
 * test and calls built-ins by name through the same dispatcher compiled scripts use. Call looks
 * the name up, passes the dispatcher pointers into its own argument vector, and gathers the
 * printed output and the text of any error raised. CallNumber and CallText unwrap the result,
 * using sentinels when the kind is wrong. TearDown frees data structures, clears the table and
 * resets both error flags so the next test starts clear.
 */
#pragma once
// Calling the networking built-ins as compiled scripts do: registered by
// the group's registrar, found by name, called through the dispatcher.
// Reports come back to the caller and are kept.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "support/DsScriptTest.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/net/NetworkFunctions.h"
#include "runner/support/DataStructures.h"

class NetBuiltinTest : public testing::Test {
public:
    void SetUp() override
    {
        Function_ClearTable();
        InitNetworkingFunctions();
    }
    void TearDown() override
    {
        Ds_FreeAll();
        Function_ClearTable();
        Error_FatalShown = false;
        Error_Occurred = false;
    }

    // The arguments are taken over and released after the call; the caller
    // releases the result.
    RValue Call(const char* name, std::vector<RValue> args)
    {
        RValue result;
        result.kind = VALUE_UNDEFINED;
        int32_t index = -1;
        // An unregistered name fails the test but still returns an undefined value, so CallNumber
        // gives its sentinel.
        if (!Function_Find(name, &index)) {
            ADD_FAILURE() << name << " is not registered";
            return result;
        }
        // These point into `args`, which must not grow or shrink until the dispatcher returns.
        std::vector<RValue*> pointers;
        for (RValue& arg : args)
            pointers.push_back(&arg);
        {
            ErrorsReturn errorsReturn;
            // Cleared first so that a flag left over from earlier is not reported as this call's
            // error.
            Error_Occurred = false;
            testing::internal::CaptureStdout();
            VM_CallBuiltin(nullptr, nullptr, result, int(args.size()), index, pointers.data());
            output += testing::internal::GetCapturedStdout();
            // Only an error that carries text is kept; its message is copied into `reports`.
            if (Error_Occurred && Error_Last != nullptr && Error_Last->text != nullptr)
                reports.push_back(Error_Last->text);
            Error_Occurred = false;
        }
        for (RValue& arg : args)
            Value_Release(&arg);
        return result;
    }

    double CallNumber(const char* name, std::vector<RValue> args)
    {
        RValue result = Call(name, std::move(args));
        // -9999.0 marks a result that is not a number, apart from the 0 and -1 that built-ins
        // answer.
        const double value = Value_Kind(&result) == VALUE_NUMBER ? result.val : -9999.0;
        Value_Release(&result);
        return value;
    }

    std::string CallText(const char* name, std::vector<RValue> args)
    {
        RValue result = Call(name, std::move(args));
        const char* text = Value_GetCString(&result);
        std::string copy = text != nullptr ? text : "<none>";
        Value_Release(&result);
        return copy;
    }

    // Error texts from every Call, in order; the fixture never clears this, so tests clear it
    // before the calls they check.
    std::vector<std::string> reports;
    // Standard output captured during Call (and during PollUntil in derived fixtures), appended
    // and never cleared.
    std::string output;
};
