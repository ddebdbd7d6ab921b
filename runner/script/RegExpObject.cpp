/*
 * Compiles script regular expressions with PCRE and runs them for exec, test and other callers.
 * Each compiled CRegExpPattern is stored as an owned pointer on its RegExp object under an
 * internal name, which a getOwnProperty hook keeps away from scripts. JS_RegExp_New takes the
 * source and flags from a string pair or from another RegExp, compiles, and builds the object with
 * source, global, ignoreCase, multiline and lastIndex. Every search goes through JS_RegExp_Find,
 * which turns PCRE's result into found, none or a thrown RangeError, and its callers then move
 * lastIndex. JS_CreateRegExpObject stores the prototype in JS_Prototypes.regExp, where
 * JS_RegExp_New picks it up.
 */
#include "runner/script/RegExpObject.h"

#include <pcre.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "runner/object/GarbageCollector.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/script/RegExpResultArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/script/StringObject.h"
#include "runner/script/TypeConversion.h"

namespace {

// The "[[" prefix also hides this name from CPropertyIterator walks unless m_includeInternal is
// set.
constexpr const char* kPatternName = "[[RegExpPattern]]";
// PCRE's option for ECMAScript patterns.
constexpr int kJavaScriptCompat = 0x02000000;
// Backtracking steps and nesting depth one match may use. The nesting
// limit keeps PCRE's recursion well inside the main thread's stack (also
// with the sanitizers' larger frames); the step limit bounds the time a
// pathological pattern takes on one offset.
constexpr unsigned long kMatchLimit = 10000000;
constexpr unsigned long kRecursionLimit = 4000;

const char* const kConvertPattern = "Could not convert pattern argument to a string in new RegExp";

// A match PCRE could not finish, thrown as a RangeError: it must never
// read as "no match".
void ThrowMatchFailure(int code)
{
    const char* reason = nullptr;
    // Both limit codes share one message, since either one means the pattern backtracked too far
    // on this text.
    switch (code) {
    case PCRE_ERROR_MATCHLIMIT:
    case PCRE_ERROR_RECURSIONLIMIT:
        reason = "RegExp match abandoned: the pattern backtracks past the match limit on this text";
        break;
    case PCRE_ERROR_NOMEMORY: reason = "RegExp match abandoned: out of memory"; break;
    default: break;
    }
    if (reason != nullptr) {
        JS_ThrowRangeError(reason);
        return;
    }
    // Any other code is reported by its number; a return of 0 from pcre_exec ends up here too.
    const std::string text = "RegExp match abandoned: PCRE error " + std::to_string(code);
    JS_ThrowRangeError(text.c_str());
}

// The RegExp object's own getOwnProperty: the default one, except that the
// value owning the compiled pattern never leaves the object (a script
// holding a copy would free the pattern under it).
void RegExpGetOwnProperty(VXObjectBase* object, RValue* out, const char* name)
{
    // Only an exact name match is hidden, and it reads as unset, as if the property did not exist.
    if (std::strcmp(name, kPatternName) == 0) {
        Value_Release(out);
        Value_SetUnset(out);
        return;
    }
    JS_DefaultGetOwnProperty(object, out, name);
}

void SetBoolProperty(VXObjectBase* object, const char* name, bool flag)
{
    RValue value;
    Value_SetBool(&value, flag);
    // Added with flags 0, unlike lastIndex below, which is the one property given
    // PROPERTY_WRITABLE.
    JS_AddProperty(object, name, &value, 0);
}

// The text of a RegExp property read through [[Get]] ("" when it has none).
std::string TextProperty(VXObjectBase* object, const char* name)
{
    RValue value;
    JS_GetPropertyValue(object, &value, name);
    // A missing or non-string value yields "" rather than its conversion.
    const char* text = Value_Kind(&value) == VALUE_STRING ? Value_GetCString(&value) : nullptr;
    std::string answer = text != nullptr ? text : "";
    Value_Release(&value);
    return answer;
}

std::string FlagsText(VXObjectBase* regexp)
{
    // The letters always come out in the order g, i, m, whatever order they were given in, so
    // flags "mg" read back as "gm".
    std::string flags;
    if (JS_RegExp_Flag(regexp, "global"))
        flags += 'g';
    if (JS_RegExp_Flag(regexp, "ignoreCase"))
        flags += 'i';
    if (JS_RegExp_Flag(regexp, "multiline"))
        flags += 'm';
    return flags;
}

// The this of a RegExp method with its pattern: a TypeError when it is no
// RegExp object, or when it has no pattern (RegExp.prototype), which no
// search could ever match.
const CRegExpPattern* CheckedPattern(VXObjectBase* self)
{
    // RegExp.prototype passes the class-name check but has no pattern slot, so it gets a null
    // pattern and the TypeError.
    const CRegExpPattern* pattern = JS_IsRegExpObject(self) ? JS_RegExp_PatternOf(self) : nullptr;
    if (pattern == nullptr)
        JS_ThrowTypeError("NoMessage");
    return pattern;
}

bool IsUndefinedArgument(const RValue* value)
{
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_UNDEFINED || kind == VALUE_UNSET;
}

// Reads the flag letters; false when one repeats or is unknown.
bool ParseFlags(const std::string& flags, bool* global, bool* ignoreCase, bool* multiline)
{
    *global = *ignoreCase = *multiline = false;
    // For example, "gig" fails at the second g and "gx" fails at x, while "" leaves all three
    // false and succeeds.
    for (char c : flags) {
        bool* flag = c == 'g' ? global : c == 'i' ? ignoreCase : c == 'm' ? multiline : nullptr;
        if (flag == nullptr || *flag)
            return false;
        *flag = true;
    }
    return true;
}

}  // namespace

CRegExpPattern* CRegExpPattern::Compile(const char* pattern, bool ignoreCase, bool multiline, std::string* error)
{
    int options = kJavaScriptCompat;
    if (ignoreCase)
        options |= PCRE_CASELESS;
    if (multiline)
        options |= PCRE_MULTILINE;
    const char* message = nullptr;
    int offset = 0;
    pcre* code = pcre_compile(pattern, options, &message, &offset, nullptr);
    if (code == nullptr) {
        *error = message != nullptr ? message : "invalid pattern";
        return nullptr;
    }
    auto* compiled = new CRegExpPattern;
    compiled->m_code = code;
    const char* studyError = nullptr;
    pcre_extra* study = pcre_study(code, 0, &studyError);
    compiled->m_study = study;
    // A separate pcre_extra is always allocated so that the limits apply even when study returns
    // null. It copies the study's fields so their data is still used, and m_study is kept only so
    // it can be freed.
    auto* extra = new pcre_extra{};
    if (study != nullptr)
        *extra = *study;
    extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra->match_limit = kMatchLimit;
    extra->match_limit_recursion = kRecursionLimit;
    compiled->m_extra = extra;
    int captures = 0;
    // If pcre_fullinfo fails or reports no groups, m_captureCount is left unchanged.
    if (pcre_fullinfo(code, study, PCRE_INFO_CAPTURECOUNT, &captures) == 0 && captures > 0)
        compiled->m_captureCount = captures;
    return compiled;
}

CRegExpPattern::~CRegExpPattern()
{
    // Only the copied struct is deleted here; the study data it shares with m_study is freed
    // through pcre_free_study.
    delete static_cast<pcre_extra*>(m_extra);
    if (m_study != nullptr)
        pcre_free_study(static_cast<pcre_extra*>(m_study));
    pcre_free(m_code);
}

int32_t CRegExpPattern::Exec(const char* subject, int32_t length, int32_t start, std::vector<int>* vector) const
{
    // Every offset starts at -1, so a group PCRE leaves unset reads as negative in Group.
    vector->assign(size_t(VectorSize()), -1);
    return pcre_exec(static_cast<const pcre*>(m_code), static_cast<const pcre_extra*>(m_extra), subject, length,
                     start, 0, vector->data(), VectorSize());
}

bool RegExpMatch::Group(const std::string& subject, int32_t k, std::string* text) const
{
    // `count` is the number of pairs PCRE filled in, so any group at or above it returns false and
    // ExecText leaves its element undefined.
    if (k < 0 || k >= count)
        return false;
    const int a = vector[size_t(2 * k)];
    const int e = vector[size_t(2 * k + 1)];
    // A group that lies within count but did not take part returns true with empty text; for
    // /(a)|(b)/ on "b", group 1 gives "".
    if (a < 0 || e < a)
        text->clear();
    else
        text->assign(subject, size_t(a), size_t(e - a));
    return true;
}

bool JS_IsRegExpObject(const VXObjectBase* object)
{
    return object != nullptr && object->m_className != nullptr && std::string_view(object->m_className) == "RegExp";
}

const CRegExpPattern* JS_RegExp_PatternOf(VXObjectBase* object)
{
    const int32_t slot = Variable_Slot_Find(object, kPatternName);
    if (slot < 0 || object->m_variables == nullptr)
        return nullptr;
    const RValue* value = object->m_variables->Find(slot);
    // Only a pointer that the object owns is accepted, and the dynamic_cast gives null for
    // anything that is not a CRegExpPattern.
    if (value == nullptr || Value_Kind(value) != VALUE_PTR || (value->flags & VALUE_FLAG_OWNED) == 0)
        return nullptr;
    return dynamic_cast<const CRegExpPattern*>(static_cast<const CInstanceBase*>(value->ptr));
}

int JS_RegExp_Find(const CRegExpPattern& pattern, const std::string& subject, int32_t start, RegExpMatch* match)
{
    const int32_t length = int32_t(subject.size());
    // A start equal to the length is still searched, so an empty match at the very end can be
    // found.
    if (start < 0 || start > length)
        return REGEXP_NONE;
    // One call searches every offset from `start` on, so "no match" here
    // means none further on either.
    const int32_t rc = pattern.Exec(subject.c_str(), length, start, &match->vector);
    // A positive rc is the number of offset pairs set, group 0 included.
    if (rc > 0) {
        match->count = rc;
        return REGEXP_FOUND;
    }
    if (rc == PCRE_ERROR_NOMATCH)
        return REGEXP_NONE;
    // Any other failure (the match or recursion limit above all) would
    // fail again at the same offset, and nothing says there is no match.
    ThrowMatchFailure(rc);
    return REGEXP_FAILED;
}

bool JS_RegExp_Flag(VXObjectBase* regexp, const char* name)
{
    RValue value;
    JS_GetPropertyValue(regexp, &value, name);
    bool flag = false;
    switch (Value_Kind(&value)) {
    // A bool is read through `val`, the same way as a number, so 1 reads as true and 0 as false.
    case VALUE_BOOL: case VALUE_NUMBER: flag = value.val > 0.5; break;
    case VALUE_INT32: flag = value.v32 > 0; break;
    case VALUE_INT64: flag = value.v64 > 0; break;
    default: break;
    }
    Value_Release(&value);
    return flag;
}

int32_t JS_RegExp_LastIndex(VXObjectBase* regexp)
{
    RValue value;
    JS_GetPropertyValue(regexp, &value, "lastIndex");
    const double x = F_JS_ToInteger(&value);
    Value_Release(&value);
    // NaN or any value outside int32 gives -1, which JS_RegExp_Find treats as no match; ExecText
    // then resets lastIndex to 0.
    if (!(x >= -2147483648.0 && x <= 2147483647.0))
        return -1;
    return int32_t(x);
}

bool JS_RegExp_SetLastIndex(VXObjectBase* regexp, double value, bool throwFlag)
{
    RValue number;
    number.kind = VALUE_NUMBER;
    number.val = value;
    // The result is false only when a throwing put fails; a non-throwing put always counts as
    // success.
    return JS_PutProperty(regexp, &number, "lastIndex", throwFlag) || !throwFlag;
}

int32_t JS_RegExp_MatchFrom(VXObjectBase* regexp, const std::string& subject, int32_t start, RegExpMatch* match)
{
    const CRegExpPattern* pattern = JS_RegExp_PatternOf(regexp);
    // MatchFrom returns the match end (also the new lastIndex), -1 for no match with lastIndex
    // reset quietly to 0, or -2 once an error has been thrown.
    const int found = pattern != nullptr ? JS_RegExp_Find(*pattern, subject, start, match) : REGEXP_NONE;
    if (found == REGEXP_FAILED)
        return -2;
    if (found == REGEXP_FOUND)
        return JS_RegExp_SetLastIndex(regexp, match->End(), true) ? match->End() : -2;
    JS_RegExp_SetLastIndex(regexp, 0, false);
    return -1;
}

bool JS_RegExp_New(RValue* result, const RValue* pattern, const RValue* flags)
{
    std::string source;
    std::string flagText;
    // A RegExp argument is copied by its source and its flags, and passing a second flags argument
    // alongside it is a TypeError.
    if (Value_Kind(pattern) == VALUE_OBJECT && JS_IsRegExpObject(pattern->pObject)) {
        if (!IsUndefinedArgument(flags)) {
            JS_ThrowTypeError("flags is not undefined at RegExp construction");
            return false;
        }
        source = TextProperty(pattern->pObject, "source");
        flagText = FlagsText(pattern->pObject);
    } else {
        // An undefined pattern leaves the source empty, which compiles and matches at every
        // offset.
        if (!IsUndefinedArgument(pattern) && !JS_String_TextOf(pattern, &source, kConvertPattern))
            return false;
        if (!IsUndefinedArgument(flags) &&
            !JS_String_TextOf(flags, &flagText, "Could not convert flags argument to a string in new RegExp"))
            return false;
    }
    bool global = false;
    bool ignoreCase = false;
    bool multiline = false;
    if (!ParseFlags(flagText, &global, &ignoreCase, &multiline)) {
        JS_ThrowSyntaxError("malformed flags in RegExp");
        return false;
    }
    std::string error;
    CRegExpPattern* compiled = CRegExpPattern::Compile(source.c_str(), ignoreCase, multiline, &error);
    if (compiled == nullptr) {
        JS_ThrowSyntaxError(error.c_str());
        return false;
    }
    VXObjectBase* object = JS_NewPlainObject();
    object->m_className = "RegExp";
    // The prototype is stored directly in the object, so the collector is told about the new
    // reference.
    object->m_prototype = JS_Prototypes.regExp;
    if (object->m_prototype != nullptr)
        GC_WriteBarrier(object, object->m_prototype);
    // The hook is installed before the pattern pointer is added, so the pointer is never visible
    // through getOwnProperty.
    object->m_getOwnHook = RegExpGetOwnProperty;
    object->AddPtr(kPatternName, compiled, VALUE_FLAG_OWNED);
    RValue value;
    Value_SetString(&value, source.c_str());
    JS_AddProperty(object, "source", &value, 0);
    Value_Release(&value);
    SetBoolProperty(object, "global", global);
    SetBoolProperty(object, "ignoreCase", ignoreCase);
    SetBoolProperty(object, "multiline", multiline);
    // `value` was released above and is reused here for the number.
    value.kind = VALUE_NUMBER;
    value.val = 0.0;
    JS_AddProperty(object, "lastIndex", &value, PROPERTY_WRITABLE);
    // The previous result is released before the new object is put in its place.
    Value_Release(result);
    result->kind = VALUE_OBJECT;
    result->pObject = object;
    result->flags = 0;
    return true;
}

void JS_RegExp_Construct(RValue* result, VXObjectBase*, VXObjectBase*, int argc, RValue* args)
{
    JS_RegExp_New(result, JS_String_Argument(argc, args, 0), JS_String_Argument(argc, args, 1));
}

bool JS_RegExp_ExecText(RValue* result, VXObjectBase* regexp, const std::string& subject)
{
    const CRegExpPattern* pattern = JS_RegExp_PatternOf(regexp);
    // A non-global regexp always searches from 0 and ignores lastIndex.
    const int32_t start = JS_RegExp_Flag(regexp, "global") ? JS_RegExp_LastIndex(regexp) : 0;
    RegExpMatch match;
    const int found = pattern != nullptr ? JS_RegExp_Find(*pattern, subject, start, &match) : REGEXP_NONE;
    if (found == REGEXP_FAILED)
        return false;
    if (found == REGEXP_NONE) {
        JS_RegExp_SetLastIndex(regexp, 0, false);
        Value_Release(result);
        result->kind = VALUE_NULL;
        return true;
    }
    // lastIndex is set to the match end before the array is built; if that put throws, no array is
    // made.
    if (!JS_RegExp_SetLastIndex(regexp, match.End(), true))
        return false;
    JS_ResultArray array(result);
    // k runs from 0 (the whole match) up to and including CaptureCount, so /(a)(b)/ gives three
    // elements.
    for (int32_t k = 0; k <= pattern->CaptureCount(); ++k) {
        std::string text;
        RValue element;
        element.kind = VALUE_UNDEFINED;
        if (match.Group(subject, k, &text))
            Value_SetString(&element, text.c_str());
        const bool appended = array.AppendValue(&element);
        Value_Release(&element);
        if (!appended)
            return false;
    }
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = match.Start();
    // index and input are added to the array after its elements, each with PROPERTY_ALL.
    JS_AddProperty(array.Object(), "index", &value, PROPERTY_ALL);
    Value_SetString(&value, subject.c_str());
    JS_AddProperty(array.Object(), "input", &value, PROPERTY_ALL);
    Value_Release(&value);
    return true;
}

void JS_RegExp_Exec(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    // CheckedPattern has already thrown when it returns null.
    if (CheckedPattern(self) == nullptr)
        return;
    std::string subject;
    if (JS_String_TextOf(JS_String_Argument(argc, args, 0), &subject, kConvertPattern))
        JS_RegExp_ExecText(result, self, subject);
}

void JS_RegExp_Test(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    const CRegExpPattern* pattern = CheckedPattern(self);
    if (pattern == nullptr)
        return;
    std::string subject;
    if (!JS_String_TextOf(JS_String_Argument(argc, args, 0), &subject, kConvertPattern))
        return;
    // test neither reads the match nor moves lastIndex.
    const int32_t start = JS_RegExp_Flag(self, "global") ? JS_RegExp_LastIndex(self) : 0;
    RegExpMatch match;
    const int found = JS_RegExp_Find(*pattern, subject, start, &match);
    // On failure the result is left untouched, because the RangeError has already been thrown.
    if (found != REGEXP_FAILED)
        Value_SetBool(result, found == REGEXP_FOUND);
}

void JS_RegExp_ToString(RValue* result, VXObjectBase* self, VXObjectBase*, int, RValue*)
{
    if (!JS_IsRegExpObject(self)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // RegExp.prototype has no pattern: it reads as the empty one.
    const std::string source = JS_RegExp_PatternOf(self) != nullptr ? TextProperty(self, "source") : "(?:)";
    const std::string text = "/" + source + "/" + FlagsText(self);
    Value_SetString(result, text.c_str());
}

void JS_CreateRegExpObject()
{
    // The prototype is given class name "RegExp" so that the methods accept it as their this, and
    // toString then shows "/(?:)/".
    VXObjectBase* prototype = JS_NewPlainObject();
    prototype->m_className = "RegExp";
    JS_Prototypes.regExp = prototype;
    JS_AddObjectProperty(prototype, "toString", JS_NewBuiltinFunction(JS_RegExp_ToString, 0), PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "exec", JS_NewBuiltinFunction(JS_RegExp_Exec, 1), PROPERTY_HIDDEN);
    JS_AddObjectProperty(prototype, "test", JS_NewBuiltinFunction(JS_RegExp_Test, 1), PROPERTY_HIDDEN);
    // Called as a function or with new, RegExp makes a new object.
    CScriptRef* constructor = JS_NewBuiltinFunction(JS_RegExp_Construct, 2, JS_RegExp_Construct);
    JS_AddObjectProperty(prototype, "constructor", constructor, 0);
    // Reserved slot 0 of the constructor serves as its "prototype", and that prototype's
    // "constructor" points back at the constructor.
    JS_SetReservedSlot(constructor, 0, prototype, PROPERTY_HIDDEN);
    if (Variable_GlobalObject != nullptr)
        JS_AddObjectProperty(Variable_GlobalObject, "RegExp", constructor, 0);
}
