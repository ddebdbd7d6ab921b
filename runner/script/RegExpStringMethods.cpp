// String.prototype.match and search, and the RegExp sides of replace and
// split. Positions are byte offsets of the UTF-8 text.
#include <string>
#include <vector>

#include "runner/core/TextBuffer.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/RegExpObject.h"
#include "runner/script/RegExpResultArray.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/StringObject.h"

namespace {

// Matches a global replace replaces; later ones are found but left as
// they are.
constexpr size_t kMaxReplacedMatches = 100;

// The RegExp a match or search works with: the argument itself, or a new
// RegExp made from it. Null when making it threw.
VXObjectBase* RegExpFor(int argc, RValue* args, RValue* holder)
{
    // Only an object that already is a RegExp is used as it is; any other argument goes to
    // JS_RegExp_New with undefined flags, and `holder` then keeps the new object, which the caller
    // must release.
    const RValue* argument = JS_String_Argument(argc, args, 0);
    if (Value_Kind(argument) == VALUE_OBJECT && JS_IsRegExpObject(argument->pObject))
        return argument->pObject;
    RValue undefined;
    undefined.kind = VALUE_UNDEFINED;
    if (!JS_RegExp_New(holder, argument, &undefined))
        return nullptr;
    return holder->pObject;
}

// Appends what the template gives for one match.
void AppendTemplate(std::string* out, const std::string& pattern, const std::string& subject,
                    const RegExpMatch& match)
{
    std::string group;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A '$' as the last character names nothing and is copied as is, like every character that
        // is not '$'.
        if (c != '$' || i + 1 == pattern.size()) {
            out->push_back(c);
            continue;
        }
        const char next = pattern[i + 1];
        ++i;
        // A digit names a group; with two digits, e.g. "$12", group 12 is taken when match.count
        // is 13, but when count is 5 only "$1" is read and the "2" is copied as plain text on the
        // next pass.
        if (next >= '0' && next <= '9') {
            int32_t n = next - '0';
            // Two digits name a group of ten or more when the match has one.
            if (i + 1 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
                const int32_t nn = n * 10 + (pattern[i + 1] - '0');
                if (nn >= 10 && nn < match.count) {
                    n = nn;
                    ++i;
                }
            }
            // A group number at or above match.count makes Group answer false, so nothing is
            // appended: e.g. "$7" on a match with fewer groups vanishes from the output, while
            // "$0" gives the whole match.
            if (match.Group(subject, n, &group))
                out->append(group);
            continue;
        }
        switch (next) {
        case '$': out->push_back('$'); break;
        // All three cuts use byte offsets: $& the match itself, $` everything before it, $'
        // everything after it.
        case '&': out->append(subject, size_t(match.Start()), size_t(match.End() - match.Start())); break;
        case '`': out->append(subject, 0, size_t(match.Start())); break;
        case '\'': out->append(subject, size_t(match.End()), std::string::npos); break;
        // Any other character after '$' is kept together with the '$'.
        default: out->push_back('$'); out->push_back(next); break;
        }
    }
}

// Appends what the replacer function answers for one match; false when it
// threw or answered nothing that has a text.
bool AppendReplacerResult(std::string* out, CScriptRef* replacer, const std::string& subject,
                          const RegExpMatch& match)
{
    // The replacer gets count group texts (group 0 first, groups that took no part as empty
    // strings), then the match start as a byte offset, then the whole subject.
    std::vector<RValue> args(size_t(match.count) + 2);
    std::string group;
    for (int32_t k = 0; k < match.count; ++k) {
        match.Group(subject, k, &group);
        Value_SetString(&args[size_t(k)], group.c_str());
    }
    args[size_t(match.count)].kind = VALUE_NUMBER;
    args[size_t(match.count)].val = match.Start();
    Value_SetString(&args[size_t(match.count) + 1], subject.c_str());
    RValue answer;
    const int status =
        JS_CallFunctionObject(Variable_GlobalObject, &answer, replacer, int(args.size()), args.data());
    for (RValue& value : args)
        Value_Release(&value);
    // The answer's text is appended even when it is undefined or unset, but those still make this
    // answer false, and the caller then ends the whole replace without setting a result.
    bool ok = status == JS_CALL_DONE;
    if (ok) {
        // The engine's own text of the value; undefined is a run-time error.
        CTextBuffer text;
        text.AppendValue(answer);
        out->append(text.Text(), text.Length());
        ok = Value_Kind(&answer) != VALUE_UNDEFINED && Value_Kind(&answer) != VALUE_UNSET;
    }
    Value_Release(&answer);
    return ok;
}

}  // namespace

void JS_RegExp_Replace(RValue* result, VXObjectBase*, VXObjectBase*, VXObjectBase* regexp,
                       const std::string& subject, const RValue* replaceValue)
{
    // A function replaceValue is called once per match; any other value must turn into template
    // text, and when that fails the result is left untouched.
    CScriptRef* replacer = JS_FunctionOf(replaceValue);
    std::string pattern;
    if (replacer == nullptr && !JS_String_TextOf(replaceValue, &pattern, "NoMessage"))
        return;
    std::vector<RegExpMatch> matches;
    // Without the global flag only the first match from byte 0 is used; MatchFrom still moves
    // lastIndex to its end, or to 0 when there is none.
    if (!JS_RegExp_Flag(regexp, "global")) {
        RegExpMatch match;
        const int32_t end = JS_RegExp_MatchFrom(regexp, subject, 0, &match);
        // -2 means matching or writing lastIndex threw, so the replace stops with that error
        // pending and no result.
        if (end == -2)
            return;
        if (end >= 0)
            matches.push_back(std::move(match));
    } else {
        // The global loop starts lastIndex at 0 and searches until no match is left, so matches
        // past kMaxReplacedMatches are still searched for but not stored.
        JS_RegExp_SetLastIndex(regexp, 0, false);
        int32_t start = 0;
        RegExpMatch match;
        for (;;) {
            const int32_t end = JS_RegExp_MatchFrom(regexp, subject, start, &match);
            if (end == -2)
                return;
            if (end < 0)
                break;
            if (matches.size() < kMaxReplacedMatches)
                matches.push_back(match);
            // An empty match ends where the search started, so the next search begins one byte
            // later; e.g. an empty match at byte 4 makes the next search start at byte 5.
            start = end == start ? end + 1 : end;
        }
    }
    // The result grows with what is appended: no fixed buffer to overrun.
    std::string out;
    size_t copied = 0;
    for (const RegExpMatch& match : matches) {
        // Copies the unchanged text between the previous match's end and this match's start; after
        // the last match the rest of the subject is copied below.
        out.append(subject, copied, size_t(match.Start()) - copied);
        if (replacer != nullptr) {
            if (!AppendReplacerResult(&out, replacer, subject, match))
                return;
        } else {
            AppendTemplate(&out, pattern, subject, match);
        }
        copied = size_t(match.End());
    }
    out.append(subject, copied, std::string::npos);
    Value_SetString(result, out.c_str());
}

void JS_RegExp_Split(JS_ResultArray* array, VXObjectBase* regexp, const std::string& subject, uint32_t limit)
{
    const CRegExpPattern* pattern = JS_RegExp_PatternOf(regexp);
    // A zero limit, or an object with no compiled pattern, adds nothing to the array.
    if (limit == 0 || pattern == nullptr)
        return;
    RegExpMatch match;
    const int32_t s = int32_t(subject.size());
    // An empty subject gives one empty piece only when the pattern cannot match it; otherwise the
    // array stays empty.
    if (s == 0) {
        if (JS_RegExp_Find(*pattern, subject, 0, &match) == REGEXP_NONE)
            array->Append(subject);
        return;
    }
    // p is where the current piece starts and q is where the next search starts.
    int32_t p = 0;
    int32_t q = 0;
    std::string group;
    while (q < s) {
        // No match from q means none further on: the rest is one piece.
        const int found = JS_RegExp_Find(*pattern, subject, q, &match);
        if (found == REGEXP_FAILED)
            return;
        if (found == REGEXP_NONE)
            break;
        const int32_t b = match.Start();
        const int32_t e = match.End();
        // A match that starts at the very end cuts nothing off.
        if (b >= s)
            break;
        // An empty match at p cuts nothing, so only q moves on; e.g. splitting "ab" by an empty
        // pattern: the match at 0 ends at p=0 so q becomes 1, the match at 1 gives piece "a" and
        // p=q=1, the next empty match at 1 moves q to 2, and the final "b" is appended after the
        // loop.
        if (e == p) {
            ++q;
            continue;
        }
        // The piece and then each capture group are appended, and a failed append or reaching
        // limit stops at once, dropping the rest of the subject; e.g. limit 1 keeps only the first
        // piece.
        if (!array->Append(subject.substr(size_t(p), size_t(b - p))) || array->Count() >= limit)
            return;
        for (int32_t k = 1; k < match.count; ++k) {
            match.Group(subject, k, &group);
            if (!array->Append(group) || array->Count() >= limit)
                return;
        }
        // The next piece and the next search both start at the end of this match.
        p = q = e;
    }
    // Whatever follows the last cut becomes the last piece, even when it is empty.
    array->Append(subject.substr(size_t(p)));
}

void JS_String_Match(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string subject;
    if (!JS_String_ThisText(self, &subject))
        return;
    RValue holder;
    VXObjectBase* regexp = RegExpFor(argc, args, &holder);
    if (regexp == nullptr)
        return;
    // Without the global flag match answers exactly what exec gives, lastIndex handling included.
    if (!JS_RegExp_Flag(regexp, "global")) {
        JS_RegExp_ExecText(result, regexp, subject);
        Value_Release(&holder);
        return;
    }
    // A RegExp with no compiled pattern never enters the loop and so answers null.
    const CRegExpPattern* pattern = JS_RegExp_PatternOf(regexp);
    JS_RegExp_SetLastIndex(regexp, 0, false);
    RValue found;
    JS_ResultArray array(&found);
    int32_t previous = 0;
    RegExpMatch match;
    std::string text;
    bool threw = false;
    while (pattern != nullptr) {
        // Each search starts from lastIndex as read back from the object, so the writes below
        // decide where the next search begins.
        const int found = JS_RegExp_Find(*pattern, subject, JS_RegExp_LastIndex(regexp), &match);
        if (found == REGEXP_FAILED) {
            threw = true;
            break;
        }
        if (found == REGEXP_NONE) {
            JS_RegExp_SetLastIndex(regexp, 0, false);
            break;
        }
        // lastIndex is written with throwing on, so a failing write ends match with the error
        // pending.
        if (!JS_RegExp_SetLastIndex(regexp, match.End(), true)) {
            threw = true;
            break;
        }
        // An empty match moves on by one, or the loop would find it again.
        const int32_t thisIndex = match.End();
        if (thisIndex == previous) {
            JS_RegExp_SetLastIndex(regexp, thisIndex + 1, false);
            previous = thisIndex + 1;
        } else {
            previous = thisIndex;
        }
        match.Group(subject, 0, &text);
        if (!array.Append(text)) {
            threw = true;
            break;
        }
    }
    Value_Release(&holder);
    // On any thrown error the partial array is dropped and result is left as it was.
    if (threw) {
        Value_Release(&found);
        return;
    }
    Value_Release(result);
    // With no match at all the answer is null rather than an empty array.
    if (array.Count() == 0) {
        result->kind = VALUE_NULL;
        Value_Release(&found);
        return;
    }
    *result = found;
    Value_Release(&found);
}

void JS_String_Search(RValue* result, VXObjectBase* self, VXObjectBase*, int argc, RValue* args)
{
    std::string subject;
    if (!JS_String_ThisText(self, &subject))
        return;
    RValue holder;
    VXObjectBase* regexp = RegExpFor(argc, args, &holder);
    if (regexp == nullptr)
        return;
    const CRegExpPattern* pattern = JS_RegExp_PatternOf(regexp);
    RegExpMatch match;
    // Search always starts at byte 0 and neither reads nor writes lastIndex.
    const int found = pattern != nullptr ? JS_RegExp_Find(*pattern, subject, 0, &match) : REGEXP_NONE;
    Value_Release(&holder);
    // A failed match leaves result untouched with the RangeError pending.
    if (found == REGEXP_FAILED)
        return;
    Value_Release(result);
    result->kind = VALUE_NUMBER;
    result->val = found == REGEXP_FOUND ? match.Start() : -1;
}
