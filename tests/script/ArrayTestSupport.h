// Arrays for the array tests: made from values, described slot by slot,
// and Array.prototype's methods called by name.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptFunction.h"
#include "tests/script/ScriptTestSupport.h"

class ArrayFixture : public ScriptFixture {
public:
    // A hole among the values given to `Array`.
    static RValue Hole() { return RValue(); }
    static RValue Undefined() { return Kind(VALUE_UNDEFINED); }
    static RValue Null() { return Kind(VALUE_NULL); }

    // A new array of copies of the values (an unset value makes a hole).
    static VXObjectBase* Array(std::initializer_list<RValue> values) { return ArrayOf(std::vector<RValue>(values)); }
    static VXObjectBase* ArrayOf(std::vector<RValue> items)
    {
        RValue made;
        JS_ArrayFromValues(&made, int32_t(items.size()), items.data());
        for (RValue& item : items)
            Value_Release(&item);
        return made.pObject;
    }

    // The slots below the length: "_" a hole, "u" undefined, "n" null,
    // numbers as %g, strings quoted, "o" any object.
    static std::string Describe(VXObjectBase* array)
    {
        std::string text;
        VXObjectBase* store = JS_ElementStore(array);
        for (uint32_t k = 0; k < JS_ArrayLength(array); ++k) {
            if (k > 0)
                text += ",";
            const RValue* slot = JS_ElementSlot(store, k);
            char number[32];
            switch (slot != nullptr ? Value_Kind(slot) : VALUE_UNSET) {
            case VALUE_UNSET: text += "_"; break;
            case VALUE_UNDEFINED: text += "u"; break;
            case VALUE_NULL: text += "n"; break;
            case VALUE_NUMBER:
                std::snprintf(number, sizeof number, "%g", slot->val);
                text += number;
                break;
            case VALUE_STRING: text += "'" + std::string(Value_GetCString(slot)) + "'"; break;
            default: text += "o";
            }
        }
        return text;
    }

    // Calls this[name](args...) as script code would: the method found
    // along the this value's chain.
    static RValue CallMethod(VXObjectBase* self, const char* name, CallArgs call = {})
    {
        return CallOn(self, self, name, std::move(call));
    }
    // Array.prototype[name].call(self, args...).
    static RValue CallArrayMethod(VXObjectBase* self, const char* name, CallArgs call = {})
    {
        return CallOn(JS_Prototypes.array, self, name, std::move(call));
    }
    static RValue CallOn(VXObjectBase* holder, VXObjectBase* self, const char* name, CallArgs call)
    {
        std::vector<RValue>& args = call.values;
        RValue method;
        JS_GetPropertyValue(holder, &method, name);
        RValue result;
        result.kind = VALUE_UNDEFINED;
        CScriptRef* function = JS_FunctionOf(&method);
        EXPECT_NE(function, nullptr) << name;
        if (function != nullptr)
            JS_CallFunctionObject(self, &result, function, int(args.size()), args.data());
        for (RValue& arg : args)
            Value_Release(&arg);
        Value_Release(&method);
        return result;
    }

    static double LengthOf(VXObjectBase* object)
    {
        RValue length;
        JS_GetPropertyValue(object, &length, "length");
        const double answer = Value_Kind(&length) == VALUE_NUMBER ? length.val : -1.0;
        Value_Release(&length);
        return answer;
    }

    static std::string TextOf(const RValue& value)
    {
        const char* text = Value_GetCString(&value);
        return text != nullptr ? text : "<not a string>";
    }

    // The pending exception as "Name: message", or "" when none.
    static std::string Thrown()
    {
        if (Value_Kind(&JS_Exception.pending) == VALUE_UNSET)
            return "";
        return PendingMember("name") + ": " + PendingMember("message");
    }
};
