// A fixture for the script object runtime: the object-runtime name scheme,
// the standard prototypes built, errors that return instead of ending the
// process, and a clean object table and runtime around every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runner/core/Error.h"
#include "runner/core/GCContext.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ExceptionDispatch.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "tests/common/CallArgs.h"
#include "tests/common/StandaloneScriptRuntime.h"

// Each test runs between SetUp and TearDown, so every test gets a runtime started and stopped
// around it, with error suppression on for its whole length.
class ScriptFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        // The previous flag is saved so that TearDown restores the setting the test found, rather
        // than forcing it off.
        m_savedSuppressed = Error_Suppressed;
        // Suppression is switched on before the runtime starts, so it already holds during
        // StandaloneScript_Start.
        Error_Suppressed = true;
        StandaloneScript_Start();
    }

    void TearDown() override
    {
        // The runtime is stopped first, and only then are the name configuration and the error
        // flag put back, in the reverse order of SetUp.
        StandaloneScript_Stop();
        // The name configuration is reset with the arguments (true, false) after every test, so a
        // test that changes it cannot affect the next one.
        Variable_ConfigureNames(true, false);
        Error_Suppressed = m_savedSuppressed;
    }

    // Each builder sets the kind and only the payload field that goes with it: Number fills val
    // and Int32 fills v32. Kind sets no payload, so the tests use it only for kinds such as null
    // and undefined.
    static RValue Number(double x)
    {
        RValue v;
        v.kind = VALUE_NUMBER;
        v.val = x;
        return v;
    }
    static RValue Int32(int32_t x)
    {
        RValue v;
        v.kind = VALUE_INT32;
        v.v32 = x;
        return v;
    }
    static RValue Bool(bool b)
    {
        RValue v;
        Value_SetBool(&v, b);
        return v;
    }
    static RValue Text(const char* text)
    {
        RValue v;
        Value_SetString(&v, text);
        return v;
    }
    static RValue Kind(uint32_t kind)
    {
        RValue v;
        v.kind = kind;
        return v;
    }
    static RValue Object(VXObjectBase* object)
    {
        RValue v;
        v.kind = VALUE_OBJECT;
        v.pObject = object;
        return v;
    }

    // The pending exception's "name: message" and the name alone.
    static std::string PendingMember(const char* member)
    {
        // A thrown primitive and "nothing pending" both give "<no object>", because only an object
        // value has members to read.
        if (Value_Kind(&JS_Exception.pending) != VALUE_OBJECT)
            return "<no object>";
        RValue value;
        JS_GetProperty(JS_Exception.pending.pObject, &value, member);
        const char* text = Value_GetCString(&value);
        // The text is copied into the std::string before the value is released, because it is read
        // from that value.
        std::string answer = text != nullptr ? text : "<none>";
        Value_Release(&value);
        return answer;
    }

    bool m_savedSuppressed = false;
};
