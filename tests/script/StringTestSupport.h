// Calling String and RegExp methods by name as a script would, and showing
// what they answer (or throw) as one line of text.
#pragma once

#include <string>
#include <vector>

#include "runner/script/NumberText.h"
#include "runner/script/RegExpObject.h"
#include "runner/script/StringObject.h"
#include "runner/script/TypeConversion.h"
#include "tests/script/ScriptTestSupport.h"

class StringFixture : public ScriptFixture {
public:
    // A RegExp object value; fails the test when it does not compile.
    static RValue RegExp(const char* pattern, const char* flags = "")
    {
        RValue source = Text(pattern);
        RValue flagText = Text(flags);
        RValue result;
        EXPECT_TRUE(JS_RegExp_New(&result, &source, &flagText)) << pattern;
        Value_Release(&source);
        Value_Release(&flagText);
        return result;
    }

    static RValue Undefined() { return Kind(VALUE_UNDEFINED); }

    // The method `name` of `self` (read through its prototype chain) called
    // with `args`; shown by `Show`.
    static std::string CallOn(VXObjectBase* self, const char* name, CallArgs call)
    {
        std::vector<RValue>& args = call.values;
        RValue method;
        JS_GetPropertyValue(self, &method, name);
        CScriptRef* function = JS_FunctionOf(&method);
        Value_Release(&method);
        if (function == nullptr)
            return std::string("<no method ") + name + ">";
        JS_ClearException();
        RValue result;
        JS_CallFunctionObject(self, &result, function, int(args.size()), args.data());
        for (RValue& arg : args)
            Value_Release(&arg);
        std::string shown = Value_Kind(&JS_Exception.pending) != VALUE_UNSET
                                ? "throw " + PendingMember("name") + ": " + PendingMember("message")
                                : Show(result);
        Value_Release(&result);
        JS_ClearException();
        return shown;
    }

    // `name` called on the String object of `text`.
    static std::string Call(const char* text, const char* name, CallArgs call = {})
    {
        RValue primitive = Text(text);
        RValue object;
        EXPECT_EQ(F_JS_ToObject(&object, &primitive), 0);
        Value_Release(&primitive);
        return CallOn(object.pObject, name, std::move(call));
    }

    // Strings in quotes, numbers as ToString gives them, arrays as
    // [a,b,...] of their elements, undefined and null by name.
    static std::string Show(const RValue& value)
    {
        switch (Value_Kind(&value)) {
        case VALUE_STRING: return "'" + std::string(Value_GetCString(&value)) + "'";
        case VALUE_NUMBER: {
            char text[64];
            JS_NumberToText(value.val, text, sizeof text);
            return text;
        }
        case VALUE_BOOL: return value.val != 0.0 ? "true" : "false";
        case VALUE_NULL: return "null";
        case VALUE_UNDEFINED: return "undefined";
        case VALUE_UNSET: return "unset";
        case VALUE_OBJECT: return ShowObject(value.pObject);
        default: return "<kind " + std::to_string(Value_Kind(&value)) + ">";
        }
    }

    static std::string ShowObject(VXObjectBase* object)
    {
        if (std::string(object->m_className) != "Array")
            return std::string("<") + object->m_className + ">";
        RValue length;
        JS_GetPropertyValue(object, &length, "length");
        const int count = Value_Kind(&length) == VALUE_NUMBER ? int(length.val) : -1;
        std::string shown = "[";
        for (int i = 0; i < count; ++i) {
            RValue element;
            JS_GetPropertyValue(object, &element, std::to_string(i).c_str());
            shown += (i > 0 ? "," : "") + Show(element);
            Value_Release(&element);
        }
        return shown + "]";
    }

    // A property of an object value, shown.
    static std::string Member(const RValue& object, const char* name)
    {
        RValue value;
        JS_GetPropertyValue(object.pObject, &value, name);
        std::string shown = Show(value);
        Value_Release(&value);
        return shown;
    }
};
