#pragma once
// RegExp objects: the constructor, RegExp.prototype's methods and the
// search every RegExp operation shares.
//
// Patterns are compiled once, at construction, by PCRE (8-bit, its
// ECMAScript compatibility mode, no UTF-8 mode): the pattern sees the
// bytes of the UTF-8 text, and every position reported to scripts (exec's
// "index", lastIndex, search's answer, a replacer's offset argument) is a
// byte offset. Matching runs under a match limit and a recursion limit, so
// a pathological pattern ends in an error instead of exhausting the stack;
// any error other than "no match" is reported on the main console and
// counts as no match.

#include <cstdint>
#include <string>
#include <vector>

#include "runner/script/Utf16Text.h"

struct RValue;
class VXObjectBase;
class JS_ResultArray;

// A compiled pattern with its study data, owned by its RegExp object
// through a pointer value (freed with it).
class CRegExpPattern : public COwnedObject {
public:
    // Null with PCRE's message in `*error` when the pattern does not compile.
    static CRegExpPattern* Compile(const char* pattern, bool ignoreCase, bool multiline, std::string* error);
    ~CRegExpPattern() override;
    CRegExpPattern(const CRegExpPattern&) = delete;
    CRegExpPattern& operator=(const CRegExpPattern&) = delete;

    int32_t CaptureCount() const { return m_captureCount; }
    // Entries a match vector needs for every group of this pattern.
    int32_t VectorSize() const { return (m_captureCount + 1) * 3; }
    // One match attempt from byte `start`: PCRE's answer (1 + the highest
    // group that took part; -1 no match; other negatives errors). `vector`
    // is resized to `VectorSize()`.
    int32_t Exec(const char* subject, int32_t length, int32_t start, std::vector<int>* vector) const;

private:
    CRegExpPattern() = default;
    void* m_code = nullptr;   // pcre*
    void* m_study = nullptr;  // pcre_extra* from pcre_study, or null
    void* m_extra = nullptr;  // pcre_extra* passed to every match: the study data and the limits
    int32_t m_captureCount = 0;
};

// One match: PCRE's count and its vector of byte offsets.
struct RegExpMatch {
    int32_t count = 0;
    std::vector<int> vector;

    int32_t Start() const { return vector[0]; }
    int32_t End() const { return vector[1]; }
    // Group `k`'s text: false when k >= count (no such entry); a group
    // below count that took no part gives the empty text.
    bool Group(const std::string& subject, int32_t k, std::string* text) const;
};

bool JS_IsRegExpObject(const VXObjectBase* object);
// The compiled pattern of a RegExp object; null for RegExp.prototype (and
// anything else without one).
const CRegExpPattern* JS_RegExp_PatternOf(VXObjectBase* object);

// Answers of `JS_RegExp_Find`.
enum : int {
    REGEXP_FAILED = -1,  // the match could not be finished: a RangeError is thrown
    REGEXP_NONE = 0,
    REGEXP_FOUND = 1,
};
// The first match at or after byte `start`, in `*match` when found.
int JS_RegExp_Find(const CRegExpPattern& pattern, const std::string& subject, int32_t start, RegExpMatch* match);
// As `JS_RegExp_Find` for a RegExp object, and lastIndex follows: the
// match's end ([[Put]], throwing), or 0 when none. The end offset, -1
// when none, -2 when the match or writing lastIndex threw.
int32_t JS_RegExp_MatchFrom(VXObjectBase* regexp, const std::string& subject, int32_t start, RegExpMatch* match);

// A RegExp property as a bool (true above 0.5) and lastIndex as an integer.
bool JS_RegExp_Flag(VXObjectBase* regexp, const char* name);
int32_t JS_RegExp_LastIndex(VXObjectBase* regexp);
// lastIndex = `value` through [[Put]]; false when that threw.
bool JS_RegExp_SetLastIndex(VXObjectBase* regexp, double value, bool throwFlag);

// Makes `*result` a new RegExp object of `pattern` (a string or RegExp
// value, or undefined) and `flags`; false when an error is pending.
bool JS_RegExp_New(RValue* result, const RValue* pattern, const RValue* flags);

// Builds RegExp.prototype, its methods and the constructor, stores "RegExp".
void JS_CreateRegExpObject();

void JS_RegExp_Construct(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_RegExp_Exec(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_RegExp_Test(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
void JS_RegExp_ToString(RValue* result, VXObjectBase* self, VXObjectBase* other, int argc, RValue* args);
// exec's work once the subject is text: the match array or null.
bool JS_RegExp_ExecText(RValue* result, VXObjectBase* regexp, const std::string& subject);

// The RegExp sides of String.prototype.replace and split
// (RegExpStringMethods.cpp).
void JS_RegExp_Replace(RValue* result, VXObjectBase* self, VXObjectBase* other, VXObjectBase* regexp,
                       const std::string& subject, const RValue* replaceValue);
void JS_RegExp_Split(JS_ResultArray* array, VXObjectBase* regexp, const std::string& subject, uint32_t limit);
