// A fixture for the standard objects that hang on the global object (Math,
// Number, Date, JSON): the script-object fixture with a global object the
// standard objects are built onto, and calls of their methods by name.
#pragma once

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "runner/object/VariableAccess.h"
#include "runner/script/TypeConversion.h"
#include "tests/script/ScriptTestSupport.h"

class DataObjectFixture : public ScriptFixture {
public:
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    void SetUp() override
    {
        ScriptFixture::SetUp();
        // Built again, now onto a global object.
        ScriptRuntime_ForgetObjects();
        m_global = JS_NewPlainObject();
        Variable_SetGlobalObject(m_global);
        JS_BuildStandardObjects();
    }

    void TearDown() override
    {
        Variable_SetGlobalObject(nullptr);
        ScriptFixture::TearDown();
    }

    // The object a property of `holder` holds (the global object when
    // null), or null.
    VXObjectBase* Member(VXObjectBase* holder, const char* name)
    {
        RValue value;
        JS_GetProperty(holder != nullptr ? holder : m_global, &value, name);
        VXObjectBase* object = Value_Kind(&value) == VALUE_OBJECT ? value.pObject : nullptr;
        Value_Release(&value);
        return object;
    }

    // Calls method `name` found on `holder` with `self` as this; the
    // exception of an earlier call is forgotten first.
    RValue CallOn(VXObjectBase* holder, VXObjectBase* self, const char* name, CallArgs call = {})
    {
        std::vector<RValue>& args = call.values;
        JS_ClearException();
        RValue result;
        CScriptRef* function = static_cast<CScriptRef*>(Member(holder, name));
        EXPECT_NE(function, nullptr) << name;
        if (function != nullptr)
            JS_CallFunctionObject(self, &result, function, int(args.size()), args.data());
        for (RValue& arg : args)
            Value_Release(&arg);
        return result;
    }
    // A method of a global object such as Math or JSON.
    RValue CallGlobal(const char* object, const char* name, CallArgs call = {})
    {
        VXObjectBase* holder = Member(nullptr, object);
        return CallOn(holder, holder, name, std::move(call));
    }

    // An object whose conversion to a primitive fails: no prototype, so no
    // valueOf and no toString.
    static RValue Unconvertible()
    {
        VXObjectBase* object = JS_NewPlainObject();
        object->m_prototype = nullptr;
        return Object(object);
    }

    static bool Threw() { return Value_Kind(&JS_Exception.pending) == VALUE_OBJECT; }
    // "name: message" of the pending error, or "" when nothing was thrown.
    static std::string Thrown()
    {
        if (!Threw())
            return "";
        return PendingMember("name") + ": " + PendingMember("message");
    }

    // The text of a string result (released), or "<kind N>".
    static std::string TextOf(RValue value)
    {
        std::string text = Value_Kind(&value) == VALUE_STRING && Value_GetCString(&value) != nullptr
                               ? Value_GetCString(&value)
                               : "<kind " + std::to_string(Value_Kind(&value)) + ">";
        Value_Release(&value);
        return text;
    }

    VXObjectBase* m_global = nullptr;
};
