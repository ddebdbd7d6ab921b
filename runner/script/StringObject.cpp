/*
 * Makes String objects and the conversions that the String methods share. JS_NewStringObject keeps
 * the UTF-8 text as "[[PrimitiveValue]]", along with an owned UTF-16 copy under a hidden name,
 * placeholder index properties and "length". It then installs JS_String_GetOwnProperty, which
 * answers index reads from the UTF-16 copy and hides that copy from scripts. JS_String_CodeUnitAt
 * and JS_String_UnitsToText move between UTF-8 text and UTF-16 units, and JS_String_TextOf,
 * JS_String_ThisText and JS_String_Argument give each built-in its this text and its arguments.
 * JS_CreateStringObject fills JS_Prototypes.string; String objects made before it runs get a null
 * prototype.
 */
#include "runner/script/StringObject.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "runner/object/GarbageCollector.h"
#include "runner/core/ScriptNumber.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/TypeConversion.h"
#include "runner/script/Utf16Text.h"

namespace {

// Reads of this name through the hook always come back unset, so scripts cannot reach the owning
// pointer value.
constexpr const char* kUtf16Name = "[[PrimitiveValue_UTF16]]";

bool IsStringObject(const VXObjectBase* object)
{
    // Only objects whose class is exactly "String" qualify. String.prototype has the class
    // "[[String]]", so toString and valueOf refuse it.
    return object != nullptr && object->m_className != nullptr && std::string_view(object->m_className) == "String";
}

void AppendUtf8(std::string* out, uint32_t c)
{
    // The bytes follow from the value range alone, with no surrogate check, so a lone surrogate
    // unit gets its three-byte form.
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | ((c >> 18) & 0x07)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-16 form a String object keeps, or null when it has none. Read in
// place: a copy of the owning value would delete the text when released.
const C_UTF16String* Utf16Of(VXObjectBase* object)
{
    // All checks must pass: the slot name exists, the object has variables, and the value is an
    // owned pointer. dynamic_cast then gives null for any instance type other than C_UTF16String.
    const int32_t slot = Variable_Slot_Find(object, kUtf16Name);
    if (slot < 0 || object->m_variables == nullptr)
        return nullptr;
    const RValue* value = object->m_variables->Find(slot);
    if (value == nullptr || Value_Kind(value) != VALUE_PTR || (value->flags & VALUE_FLAG_OWNED) == 0)
        return nullptr;
    return dynamic_cast<const C_UTF16String*>(static_cast<const CInstanceBase*>(value->ptr));
}

// The canonical decimal index a name spells (no sign, no leading zero),
// -1 when it spells none within 32 bits.
int64_t IndexOfName(const char* name)
{
    uint64_t index = 0;
    // Examples: "12" gives 12 and "0" gives 0, while "012" and "2147483648" give -1, so every
    // index fits an int32_t.
    if (!JS_IsIndexName(name, &index) || (name[0] == '0' && name[1] != '\0') || index > 0x7FFFFFFF)
        return -1;
    return int64_t(index);
}

// A code unit from a number: ToUint16 (0 for NaN, zeros, infinities and
// values beyond 64 bits).
uint32_t UnitOf(const RValue* value)
{
    RValue number;
    F_JS_ToNumber(&number, value);
    // A conversion that does not give a number counts as 0.
    const double x = Value_Kind(&number) == VALUE_NUMBER ? number.val : 0.0;
    Value_Release(&number);
    if (!std::isfinite(x) || x == 0.0)
        return 0;
    const double t = std::trunc(x);
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        return 0;
    // The value is truncated, then its low 16 bits are kept: 65.9 gives 65, -1 gives 0xFFFF, and
    // 65601 gives 65.
    return uint32_t(uint64_t(int64_t(t)) & 0xFFFF);
}

void SetText(RValue* result, const std::string& text) { Value_SetString(result, text.c_str()); }

VXObjectBase* AddMethod(VXObjectBase* prototype, const char* name, ScriptRefNativeFn body, int32_t length)
{
    CScriptRef* method = JS_NewBuiltinFunction(body, length);
    JS_AddObjectProperty(prototype, name, method, PROPERTY_HIDDEN);
    return method;
}

}  // namespace

uint32_t JS_String_CodeUnitAt(const char* text, int32_t index)
{
    // The UTF-8 text is walked from its start on every call, so the cost grows with the index.
    if (index < 0 || text == nullptr)
        return 0;
    UTF8Cursor cursor{text};
    int32_t at = 0;
    for (uint32_t c = cursor.ReadChar(); c != 0; c = cursor.ReadChar()) {
        // A character below U+10000 is one unit; any other counts as a surrogate pair of two
        // units.
        if (c < 0x10000) {
            if (at == index)
                return c;
            ++at;
            continue;
        }
        if (at == index)
            return 0xD800 | (((c - 0x10000) >> 10) & 0x3FF);
        if (at + 1 == index)
            return 0xDC00 | (c & 0x3FF);
        at += 2;
    }
    return 0;
}

std::string JS_String_UnitsToText(const uint16_t* units, int32_t count)
{
    std::string text;
    // Three bytes per unit covers the longest UTF-8 that any unit can produce.
    text.reserve(size_t(count > 0 ? count : 0) * 3);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t unit = units[i];
        if (unit == 0)
            break;
        // A high surrogate that is the last unit fails the i + 1 test, so it is written in its
        // three-byte form rather than dropped.
        if (IsHighSurrogate(unit) && i + 1 < count) {
            const uint32_t next = units[i + 1];
            // A high surrogate that no low one follows is dropped.
            if (IsLowSurrogate(next)) {
                // Example: 0xD83D followed by 0xDE00 joins to 0x10000 + (0x3D << 10) + 0x200 =
                // U+1F600.
                AppendUtf8(&text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
            }
            continue;
        }
        AppendUtf8(&text, unit);
    }
    return text;
}

const RValue* JS_String_Argument(int argc, const RValue* args, int index)
{
    // One shared undefined value is returned for every missing argument, and callers get it only
    // through a const pointer.
    static const RValue undefined = [] {
        RValue value;
        value.kind = VALUE_UNDEFINED;
        return value;
    }();
    // A null args array also yields undefined.
    return index < argc && args != nullptr ? &args[index] : &undefined;
}

bool JS_String_TextOf(const RValue* value, std::string* text, const char* message)
{
    RValue converted;
    const int status = F_JS_ToString(&converted, value);
    // Status 0 is success. Status 1 is a value with no text, which raises the TypeError here. Any
    // other status means the conversion itself already left an exception.
    if (status == 0) {
        const char* chars = Value_GetCString(&converted);
        // A null C string is taken as empty text.
        text->assign(chars != nullptr ? chars : "");
    } else if (status == 1) {
        JS_ThrowTypeError(message);
    }
    Value_Release(&converted);
    return status == 0;
}

bool JS_String_ThisText(VXObjectBase* self, std::string* text)
{
    // A null this throws at once, before any conversion.
    if (self == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    RValue value;
    value.kind = VALUE_OBJECT;
    value.pObject = self;
    // Wrapping self as an object value sends it through ToPrimitive with a string hint, so its
    // toString, and then its valueOf, decide the text.
    return JS_String_TextOf(&value, text, "NoMessage");
}

VXObjectBase* JS_NewStringObject(const char* text)
{
    VXObjectBase* object = JS_NewPlainObject();
    object->m_className = "String";
    object->m_prototype = JS_Prototypes.string;
    if (object->m_prototype != nullptr)
        GC_WriteBarrier(object, object->m_prototype);
    RValue value;
    Value_SetString(&value, text);
    JS_AddProperty(object, "[[PrimitiveValue]]", &value, 0);
    // Example: "h" followed by U+1F600 has three units, so the object gets the index properties
    // "0" to "2" and a length of 3.
    auto* units = new C_UTF16String(text);
    const int32_t count = units->Count();
    // The index properties only make the indices show in listings; they go
    // in before the index hook, through which each index already reads as
    // its character: a fixed property the define would refuse to replace.
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    for (int32_t i = 0; i < count; ++i)
        JS_AddProperty(object, std::to_string(i).c_str(), &undefined, PROPERTY_ALL);
    // The object owns the UTF-16 copy through VALUE_FLAG_OWNED, which Utf16Of requires before it
    // will read the copy.
    object->AddPtr(kUtf16Name, units, VALUE_FLAG_OWNED);
    // The string value is released before the same RValue is reused for the length.
    Value_Release(&value);
    value.kind = VALUE_NUMBER;
    value.val = double(count);
    JS_AddProperty(object, "length", &value, 0);
    // The hook goes in last, after every fixed property is in place.
    object->m_getOwnHook = JS_String_GetOwnProperty;
    return object;
}

void JS_String_GetOwnProperty(VXObjectBase* object, RValue* out, const char* name)
{
    // The owning value of the UTF-16 text never leaves the object: a script
    // holding a copy would free the text under it.
    if (std::strcmp(name, kUtf16Name) == 0) {
        Value_Release(out);
        Value_SetUnset(out);
        return;
    }
    // Ordinary own properties come first. The index path runs only when the default lookup finds
    // nothing or undefined, which for index names is the undefined placeholders.
    JS_DefaultGetOwnProperty(object, out, name);
    const uint32_t kind = Value_Kind(out);
    if (kind != VALUE_UNDEFINED && kind != VALUE_UNSET)
        return;
    Value_Release(out);
    Value_SetUnset(out);
    // Index names are parsed, never looked up: reading "s[12345]" must not
    // give the name table a new name.
    const int64_t index = IndexOfName(name);
    const C_UTF16String* units = index >= 0 ? Utf16Of(object) : nullptr;
    if (units == nullptr)
        return;
    // An index past the end reads as undefined rather than unset.
    if (index >= units->Count()) {
        out->kind = VALUE_UNDEFINED;
        return;
    }
    // Only one unit is decoded, so each half of a surrogate pair reads alone, in its three-byte
    // form.
    SetText(out, JS_String_UnitsToText(units->Units() + index, 1));
    out->flags = PROPERTY_ENUMERABLE;
}

void JS_String_Call(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    // String() with no argument, or with an unset one, gives ""; an explicit undefined converts to
    // "undefined".
    if (argc == 0 || Value_Kind(&args[0]) == VALUE_UNSET) {
        SetText(result, text);
        return;
    }
    if (JS_String_TextOf(&args[0], &text, "NoMessage"))
        SetText(result, text);
}

void JS_String_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    std::string text;
    // With no argument the object holds the empty string; a failed conversion returns without
    // making an object.
    if (argc > 0 && !JS_String_TextOf(&args[0], &text, "Could not convert argument to a string in new String"))
        return;
    VXObjectBase* object = JS_NewStringObject(text.c_str());
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = object;
    result->flags = 0;
}

void JS_String_FromCharCode(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    std::u16string units;
    units.reserve(size_t(argc > 0 ? argc : 0));
    // Example: fromCharCode(72, 105) gives "Hi". Because JS_String_UnitsToText stops at a 0 unit,
    // fromCharCode(65, 0, 66) gives "A".
    for (int i = 0; i < argc; ++i)
        units.push_back(char16_t(UnitOf(&args[i])));
    SetText(result, JS_String_UnitsToText(reinterpret_cast<const uint16_t*>(units.data()), int32_t(units.size())));
}

void JS_String_ToString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!IsStringObject(self)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue primitive;
    JS_PrimitiveValueOf(self, &primitive);
    // The primitive is copied into the result only when it is a string; otherwise the result is
    // the empty string.
    if (Value_Kind(&primitive) == VALUE_STRING) {
        Value_Release(result);
        *result = primitive;
        result->flags = 0;
    } else {
        Value_SetString(result, "");
    }
    Value_Release(&primitive);
}

void JS_String_ToLocaleCase(RValue*, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    // Both toLocaleLowerCase and toLocaleUpperCase end here and always throw.
    JS_ThrowReferenceError("unimplemented function");
}

void JS_CreateStringObject()
{
    VXObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "[[String]]";
    JS_Prototypes.string = prototype;
    struct Method {
        const char* name;
        ScriptRefNativeFn body;
        int32_t length;
    };
    // toString and valueOf share JS_String_ToString; match and search are bound here but defined
    // in RegExpStringMethods.cpp.
    const Method methods[] = {
        {"toString", JS_String_ToString, 0},        {"valueOf", JS_String_ToString, 0},
        {"charAt", JS_String_CharAt, 1},            {"charCodeAt", JS_String_CharCodeAt, 1},
        {"concat", JS_String_Concat, 1},            {"indexOf", JS_String_IndexOf, 1},
        {"lastIndexOf", JS_String_LastIndexOf, 1},  {"localeCompare", JS_String_LocaleCompare, 1},
        {"match", JS_String_Match, 1},              {"replace", JS_String_Replace, 2},
        {"search", JS_String_Search, 1},            {"slice", JS_String_Slice, 2},
        {"split", JS_String_Split, 2},              {"substring", JS_String_Substring, 2},
        {"toLowerCase", JS_String_ToLowerCase, 0},  {"toLocaleLowerCase", JS_String_ToLocaleCase, 0},
        {"toUpperCase", JS_String_ToUpperCase, 0},  {"toLocaleUpperCase", JS_String_ToLocaleCase, 0},
        {"trim", JS_String_Trim, 0},
    };
    for (const Method& method : methods)
        AddMethod(prototype, method.name, method.body, method.length);
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = 0.0;
    // The prototype gets a length of 0 and an empty primitive value.
    JS_AddProperty(prototype, "length", &value, 0);
    Value_SetString(&value, "");
    JS_AddProperty(prototype, "[[PrimitiveValue]]", &value, 0);
    Value_Release(&value);

    // The constructor runs JS_String_Call when called and JS_String_Construct under new.
    CScriptRef* constructor = JS_NewBuiltinFunction(JS_String_Call, 1, JS_String_Construct);
    JS_AddObjectProperty(constructor, "fromCharCode", JS_NewBuiltinFunction(JS_String_FromCharCode, 1), 0);
    JS_SetReservedSlot(constructor, 0, prototype, 0);
    JS_AddObjectProperty(prototype, "constructor", constructor, 0);
    // When the global object does not exist yet, String is not registered as a global name.
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "String", constructor, 0);
}
