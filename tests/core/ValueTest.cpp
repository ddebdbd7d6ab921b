// Script values: release, copy and assignment, conversions with their
// errors, parsing, typed loads, string makers and the text form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ValueTestSupport.h"
#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"

namespace {

// ---- release, copy, assignment ---------------------------------------------

TEST(ValueTest, ReleasingSharedStringsLowersTheCountAndTheLastFrees)
{
    // Copy construction shares the holder and raises its count to 2 instead of copying the text.
    RValue a;
    Value_InitString(&a, "hello");
    RValue b(a);
    RefString* holder = a.pString;
    EXPECT_EQ(holder->Count(), 2);
    EXPECT_EQ(b.pString, holder);

    // Release turns a into undefined with a zero payload and drops one count; the text survives
    // because b still holds the holder.
    Value_Release(&a);
    EXPECT_EQ(a.kind, VALUE_UNDEFINED);
    EXPECT_EQ(a.v64, 0);
    EXPECT_EQ(holder->Count(), 1);
    EXPECT_STREQ(Value_GetCString(&b), "hello");
    Value_Release(&b);  // the sanitiser reports the holder if it leaked
}

TEST(ValueTest, NumbersCopyTheirPayloadAndNeedNoRelease)
{
    // For these kinds, copy construction and assignment copy the 64-bit payload as it is, and
    // there is no count to keep.
    const RValue numbers[] = {MakeNumber(2.5), MakeBool(1.0), MakeInt32(-4), MakeInt64(INT64_C(1) << 40),
                              MakeKind(VALUE_UNDEFINED), MakeKind(VALUE_UNSET)};
    for (const RValue& source : numbers) {
        EXPECT_FALSE(Value_NeedsRelease(&source));
        RValue copy(source);
        EXPECT_EQ(copy.kind, source.kind);
        EXPECT_EQ(copy.v64, source.v64);
        RValue target = MakeNumber(9);
        target = source;
        EXPECT_EQ(target.kind, source.kind);
        EXPECT_EQ(target.v64, source.v64);
    }
    // Kinds 1 to 4 pass the needs-release test, whatever the high byte.
    for (uint32_t kind : std::initializer_list<uint32_t>{VALUE_STRING, VALUE_ARRAY, VALUE_PTR, VALUE_VEC3, VALUE_VEC3 | 0xAB000000u}) {
        RValue value = MakeKind(kind);
        EXPECT_TRUE(Value_NeedsRelease(&value)) << kind;
    }
    // Kinds outside 1 to 4 need no release, including bool and an all-ones kind.
    for (uint32_t kind : std::initializer_list<uint32_t>{VALUE_UNDEFINED, VALUE_OBJECT, VALUE_BOOL, 0xFFFFFFFFu}) {
        RValue value = MakeKind(kind);
        EXPECT_FALSE(Value_NeedsRelease(&value)) << kind;
    }
}

// Created with a null owner; the first copy makes the source its owner and raises the count to 2.
TEST(ValueTest, CopyingAnUnownedArrayMakesTheSourceItsOwner)
{
    RValue a;
    a.kind = VALUE_ARRAY;
    a.pArray = RefArray_Create(nullptr);
    RValue b(a);
    EXPECT_EQ(a.pArray->owner, &a);
    EXPECT_EQ(a.pArray->Count(), 2);

    // An owner once set stays when further copies are made.
    RValue c;
    c = b;
    EXPECT_EQ(a.pArray->owner, &a);
    EXPECT_EQ(a.pArray->Count(), 3);

    // Releasing the owner clears it.
    RefArray* array = a.pArray;
    Value_Release(&a);
    EXPECT_EQ(array->owner, nullptr);
    Value_Release(&b);
    Value_Release(&c);
}

TEST(ValueTest, AssigningAnArrayToItsLastHolderKeepsItAlive)
{
    RValue a;
    // Writing slot 0 of an undefined value turns it into an array holding that slot.
    Value_ArraySlotForWrite(&a, 0)->val = 42;
    RValue alias;
    std::memcpy(static_cast<void*>(&alias), &a, sizeof a);  // the same bits, no extra count
    // alias holds a's bits without a count of its own. The test expects the array to survive the
    // assignment with count 1 and its element intact.
    a = alias;
    ASSERT_EQ(a.kind, VALUE_ARRAY);
    EXPECT_EQ(a.pArray->Count(), 1);
    EXPECT_EQ(a.pArray->rows[0].items[0].val, 42);
    Value_Release(&a);
}

TEST(ValueTest, AssigningAnElementOfTheValuesOwnLastArrayIsSafe)
{
    // a holds the only reference to an array whose element is a string; the
    // assignment releases a's array, and with it the element it copies.
    RValue a;
    Value_SetString(Value_ArraySlotForWrite(&a, 0), "kept");
    RValue* element = &a.pArray->rows[0].items[0];
    a = *element;
    EXPECT_STREQ(Value_GetCString(&a), "kept");
    // A count of 1 shows that the string kept exactly one reference after the array that held it
    // was freed.
    EXPECT_EQ(a.pString->Count(), 1);
    Value_Release(&a);
}

TEST(ValueTest, SelfAssignmentChangesNothing)
{
    HeldValue s("same");
    s.value = s.value;
    // Self-assignment neither drops nor adds a count.
    EXPECT_EQ(s.value.pString->Count(), 1);
}

TEST(ValueTest, OwnedPointersAreDeletedOnRelease)
{
    // Static, because a local class may use a static local of its enclosing function but cannot
    // capture anything.
    static int deleted = 0;
    struct Tracked : CInstanceBase {
        ~Tracked() override { ++deleted; }
    };
    RValue owned = MakeKind(VALUE_PTR);
    owned.ptr = new Tracked;
    owned.flags = VALUE_FLAG_OWNED;
    Tracked notOwned;
    RValue borrowed = MakeKind(VALUE_PTR);
    borrowed.ptr = &notOwned;
    // Only the value flagged VALUE_FLAG_OWNED deletes its object. The borrowed one points at a
    // stack object, which must not be deleted, so deleted ends at 1.
    Value_Release(&owned);
    Value_Release(&borrowed);
    EXPECT_EQ(deleted, 1);
}

// Kinds without a name, VALUE_UNSET and 15, read as unknown, and a bit set in the high byte does
// not change the name.
TEST(ValueTest, KindNames)
{
    const struct {
        uint32_t kind;
        const char* name;
    } cases[] = {
        {VALUE_NUMBER, "number"}, {VALUE_STRING, "string"}, {VALUE_ARRAY, "array"},     {VALUE_PTR, "ptr"},
        {VALUE_VEC3, "vec3"},     {VALUE_UNDEFINED, "undefined"}, {VALUE_OBJECT, "object"}, {VALUE_INT32, "int32"},
        {VALUE_VEC4, "vec4"},     {VALUE_VEC44, "vec44"},   {VALUE_INT64, "int64"},     {VALUE_ACCESSOR, "accessor"},
        {VALUE_NULL, "null"},     {VALUE_BOOL, "bool"},     {VALUE_ITERATOR, "iterator"}, {VALUE_UNSET, "unknown"},
        {15, "unknown"},          {0x01000000u | VALUE_BOOL, "bool"},
    };
    for (const auto& c : cases) {
        RValue value = MakeKind(c.kind);
        EXPECT_STREQ(Value_KindName(&value), c.name) << c.kind;
    }
}

// ---- conversions ------------------------------------------------------------

struct ConversionCase {
    const char* label;
    RValue value;
    bool asBool;
    int32_t asInt32;
    int64_t asInt64;
    double asReal;
};

TEST(ValueConversionTest, NumberKindsConvertWithoutErrors)
{
    RaisedErrors errors;
    // The bool reading is true only above 0.5: 0.5 gives false, 0.5000001 gives true, and every
    // negative gives false. Integer readings truncate toward zero (-2.7 gives -2). 1e10 and NaN
    // give INT32_MIN, and NaN gives INT64_MIN. 2^32+5 keeps its low word, 5, as an int32, and
    // reads as 4294967301 as a real.
    const ConversionCase cases[] = {
        {"0.5", MakeNumber(0.5), false, 0, 0, 0.5},
        {"0.5000001", MakeNumber(0.5000001), true, 0, 0, 0.5000001},
        {"-2.7", MakeNumber(-2.7), false, -2, -2, -2.7},
        {"1e10", MakeNumber(1e10), true, INT32_MIN, 10000000000, 1e10},
        {"NaN", MakeNumber(NAN), false, INT32_MIN, INT64_MIN, NAN},
        {"bool 2", MakeBool(2.0), true, 2, 2, 2.0},
        {"int32 -5", MakeInt32(-5), false, -5, -5, -5.0},
        {"int32 1", MakeInt32(1), true, 1, 1, 1.0},
        {"int64 2^32+5", MakeInt64((INT64_C(1) << 32) + 5), true, 5, (INT64_C(1) << 32) + 5, 4294967301.0},
        {"int64 -1", MakeInt64(-1), false, -1, -1, -1.0},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(Value_ToBool(&c.value), c.asBool) << c.label;
        EXPECT_EQ(Value_ToInt32(&c.value), c.asInt32) << c.label;
        EXPECT_EQ(Value_ToInt64(&c.value), c.asInt64) << c.label;
        double real = Value_ToReal(&c.value);
        if (std::isnan(c.asReal))
            EXPECT_TRUE(std::isnan(real)) << c.label;
        else
            EXPECT_EQ(real, c.asReal) << c.label;
    }
    EXPECT_EQ(errors.Count(), 0u);
}

// A bool keeps its truth in the number field; one written as the 64-bit
// integer 1 reads as 5e-324 and stops a debug build where it is read.
TEST(ValueConversionTest, ABoolHoldingAnIntegersBitsStopsADebugBuild)
{
    RValue wrong = MakeBool(0.0);
    wrong.v64 = 1;
    // EXPECT_DEBUG_DEATH only runs the call normally in builds with NDEBUG, where no stop is
    // required.
    EXPECT_DEBUG_DEATH(Value_ToBool(&wrong), "integer's bits");
    EXPECT_DEBUG_DEATH(Value_ToReal(&wrong), "integer's bits");
    RValue made;
    for (bool truth : {false, true}) {
        // Value_SetBool stores the truth as 1.0 or 0.0 in the number field, so the reading matches
        // in both directions.
        Value_SetBool(&made, truth);
        EXPECT_EQ(Value_Kind(&made), VALUE_BOOL);
        EXPECT_EQ(Value_ToBool(&made), truth);
        EXPECT_EQ(Value_ToReal(&made), truth ? 1.0 : 0.0);
    }
}

TEST(ValueConversionTest, StringsAreParsed)
{
    RaisedErrors errors;
    const struct {
        const char* text;
        bool asBool;
        int32_t asInt32;
        int64_t asInt64;
        double asReal;
        uintptr_t asPtr;
    } cases[] = {
        {"0.7", true, 0, 0, 0.7, 0},
        {"42abc", true, 42, 42, 42.0, 0x42abc},
        {"  -3", false, -3, -3, -3.0, uintptr_t(-3)},
        {"1e3", true, 1, 1, 1000.0, 0x1e3},
        // int32 parses saturate at the ends of their range.
        {"9000000000", true, INT32_MAX, 9000000000, 9e9, 0x9000000000},
        {"-9000000000", false, INT32_MIN, -9000000000, -9e9, uintptr_t(-0x9000000000)},
        {"2147483648", true, INT32_MAX, 2147483648, 2147483648.0, 0x2147483648},
    };
    for (const auto& c : cases) {
        HeldValue s(c.text);
        EXPECT_EQ(Value_ToBool(&s.value), c.asBool) << c.text;
        EXPECT_EQ(Value_ToInt32(&s.value), c.asInt32) << c.text;
        EXPECT_EQ(Value_ToInt64(&s.value), c.asInt64) << c.text;
        EXPECT_EQ(Value_ToReal(&s.value), c.asReal) << c.text;
        EXPECT_EQ(Value_ToPtr(&s.value), c.asPtr) << c.text;
    }
    // The word true is accepted in any letter case, and "False" gives false without a report.
    for (const char* word : {"TRUE", "true", "tRuE"}) {
        HeldValue s(word);
        EXPECT_TRUE(Value_ToBool(&s.value)) << word;
    }
    HeldValue no("False");
    EXPECT_FALSE(Value_ToBool(&no.value));
    EXPECT_EQ(errors.Count(), 0u);

    // A string without text converts to nothing, silently.
    RValue empty;
    // A null text gives a string kind with no text, which every converter reads as zero or false.
    Value_InitString(&empty, nullptr);
    EXPECT_FALSE(Value_ToBool(&empty));
    EXPECT_EQ(Value_ToInt32(&empty), 0);
    EXPECT_EQ(Value_ToInt64(&empty), 0);
    EXPECT_EQ(Value_ToReal(&empty), 0.0);
    EXPECT_EQ(Value_ToPtr(&empty), 0u);
    EXPECT_EQ(Value_GetCString(&empty), nullptr);
    EXPECT_EQ(errors.Count(), 0u);
    Value_Release(&empty);
}

TEST(ValueConversionTest, UnparsableStringsRaiseTheirConversionError)
{
    HeldValue yes("yes");
    const struct {
        const char* name;
        void (*convert)(const RValue*);
        const char* message;
    } cases[] = {
        {"bool", [](const RValue* v) { EXPECT_FALSE(Value_ToBool(v)); }, "unable to convert string \"yes\" to bool"},
        {"int32", [](const RValue* v) { EXPECT_EQ(Value_ToInt32(v), 0); },
         "unable to convert string \"yes\" to integer"},
        {"int64", [](const RValue* v) { EXPECT_EQ(Value_ToInt64(v), 0); }, "unable to convert string \"yes\" to int64"},
        {"real", [](const RValue* v) { EXPECT_EQ(Value_ToReal(v), 0.0); }, "unable to convert string \"yes\" to number"},
    };
    for (const auto& c : cases) {
        RaisedErrors errors;
        c.convert(&yes.value);
        EXPECT_TRUE(errors.Only(c.message)) << c.name;
    }
}

TEST(ValueConversionTest, KindsThatCannotConvertRaiseTheirErrors)
{
    struct Case {
        uint32_t kind;
        const char* toBool;  // null: converts without error
        const char* toInt32;
        const char* toInt64;
        const char* toReal;
        const char* toPtr;
    };
    // A null message means the conversion raises nothing. For example, a pointer converts silently
    // to everything except bool, and undefined converts silently only to bool.
    const Case cases[] = {
        {VALUE_ARRAY, "bool argument is array", "I32 argument is array", "INT64 argument is array",
         "REAL argument is array", "PTR argument is array"},
        {VALUE_PTR, "bool argument is ptr", nullptr, nullptr, nullptr, nullptr},
        {VALUE_UNDEFINED, nullptr, "I32 argument is undefined", "I64 argument is undefined",
         "REAL argument is undefined", "PTR argument is undefined"},
        {VALUE_OBJECT, "bool argument incorrect type 6", "I32 argument incorrect type 6",
         "I64 argument incorrect type 6", "REAL argument incorrect type 6", nullptr},
        {VALUE_UNSET, "bool argument is unset", "I32 argument is unset", "I64 argument is unset",
         "REAL argument is unset", "PTR argument is unset"},
        {VALUE_VEC3, "bool argument incorrect type 4", "I32 argument incorrect type 4",
         "I64 argument incorrect type 4", "REAL argument incorrect type 4", "PTR argument incorrect type 4"},
        {VALUE_NULL, "bool argument incorrect type 12", "I32 argument incorrect type 12",
         "I64 argument incorrect type 12", "REAL argument incorrect type 12", "PTR argument incorrect type 12"},
        {VALUE_ITERATOR, "bool argument incorrect type 14", "I32 argument incorrect type 14",
         "I64 argument incorrect type 14", "REAL argument incorrect type 14", "PTR argument incorrect type 14"},
    };
    for (const Case& c : cases) {
        RValue value = MakeKind(c.kind);
        value.v64 = 0;  // arrays without holder, null pointers and objects
        // Generic, so each converter's own return type is compared with a fallback of that same
        // type.
        auto check = [&](const char* expected, auto convert, auto fallback) {
            RaisedErrors errors;
            auto result = convert(&value);
            if (expected == nullptr) {
                EXPECT_EQ(errors.Count(), 0u) << c.kind;
            } else {
                EXPECT_TRUE(errors.Only(expected)) << expected;
                EXPECT_EQ(result, fallback) << expected;
            }
        };
        // When a message is given, exactly one report must be raised and the result must equal the
        // fallback.
        check(c.toBool, Value_ToBool, false);
        check(c.toInt32, Value_ToInt32, 0);
        check(c.toInt64, Value_ToInt64, int64_t(0));
        check(c.toReal, Value_ToReal, 0.0);
        check(c.toPtr, Value_ToPtr, uintptr_t(0));
    }
}

// A pointer reads as its address; the int32 reading keeps the low 32 bits, and a number reads as a
// truncated address, so 4096.9 gives 4096.
TEST(ValueConversionTest, PointersConvertAsNativeAddresses)
{
    RaisedErrors errors;
    int target = 0;
    RValue pointer = MakeKind(VALUE_PTR);
    pointer.ptr = &target;
    EXPECT_EQ(Value_ToPtr(&pointer), uintptr_t(&target));
    EXPECT_EQ(Value_ToInt64(&pointer), int64_t(uintptr_t(&target)));
    EXPECT_EQ(Value_ToInt32(&pointer), int32_t(uint32_t(uintptr_t(&target))));
    RValue number = MakeNumber(4096.9);
    EXPECT_EQ(Value_ToPtr(&number), 4096u);
    EXPECT_EQ(errors.Count(), 0u);
}

// The parsers read a leading numeric prefix and return false when there is none, leaving the
// output unchanged. "-17.9" parses as the int -17, and "0.2" parses as the bool false, and a null
// text also fails.
TEST(ValueParseTest, ParsersConsumeAPrefixAndLeaveTheOutputOnFailure)
{
    double real = -1;
    EXPECT_TRUE(String_ParseReal("12abc", &real));
    EXPECT_EQ(real, 12.0);
    real = -1;
    EXPECT_FALSE(String_ParseReal("abc", &real));
    EXPECT_FALSE(String_ParseReal("", &real));
    EXPECT_EQ(real, -1);

    int32_t i32 = 9;
    EXPECT_FALSE(String_ParseInt("x1", &i32));
    EXPECT_EQ(i32, 9);
    EXPECT_TRUE(String_ParseInt("-17.9", &i32));
    EXPECT_EQ(i32, -17);

    int64_t i64 = 0;
    EXPECT_TRUE(String_ParseInt64("-9223372036854775807", &i64));
    EXPECT_EQ(i64, -INT64_C(9223372036854775807));

    bool flag = true;
    EXPECT_FALSE(String_ParseBool("maybe", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(String_ParseBool("0.2", &flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(String_ParseBool(nullptr, &flag));
}

// With raising off, a failed parse returns 0.0 and sets failed without raising any report.
TEST(ValueParseTest, InterpreterParsersRaiseOnlyWhenAsked)
{
    bool failed = false;
    {
        RaisedErrors errors;
        EXPECT_EQ(VM_StringToReal("five", false, &failed), 0.0);
        EXPECT_TRUE(failed);
        EXPECT_EQ(errors.Count(), 0u);
        EXPECT_EQ(VM_StringToReal("5.0", true, &failed), 5.0);
        EXPECT_FALSE(failed);
    }
    const struct {
        void (*parse)();
        const char* message;
    } cases[] = {
        {[] { bool f; VM_StringToReal("five", true, &f); }, "unable to convert string \"five\" to float"},
        {[] { bool f; VM_StringToInt64("five", true, &f); }, "unable to convert string \"five\" to int64"},
        {[] { bool f; VM_StringToBool("five", true, &f); }, "unable to convert string \"five\" to bool"},
    };
    for (const auto& c : cases) {
        RaisedErrors errors;
        c.parse();
        EXPECT_TRUE(errors.Only(c.message)) << c.message;
    }
}

// ---- typed loads ------------------------------------------------------------

TEST(ValueTest, TypedLoadsReadByTypeCodeAndAdvance)
{
    // load answers how far Value_FromTyped advanced the pointer, which is the number of bytes the
    // type code consumed.
    unsigned char buffer[32] = {};
    auto load = [&](int code, RValue* out) {
        return int(static_cast<const unsigned char*>(Value_FromTyped(out, code, buffer)) - buffer);
    };
    RValue out;
    // Set beforehand to show which codes keep the flags: code 0 keeps them, and code 5 copies the
    // source's flags instead.
    out.flags = 0x30;

    double d = 2.25;
    std::memcpy(buffer, &d, 8);
    // Codes 0 to 4 read a double (8 bytes), a float (4), an int32 (4) or an int64 (8) as a number,
    // or an int32 as a bool.
    EXPECT_EQ(load(0, &out), 8);
    EXPECT_EQ(out.kind, VALUE_NUMBER);
    EXPECT_EQ(out.val, 2.25);
    EXPECT_EQ(out.flags, 0x30u);

    float f = 1.5f;
    std::memcpy(buffer, &f, 4);
    EXPECT_EQ(load(1, &out), 4);
    EXPECT_EQ(out.val, 1.5);

    int32_t i = -7;
    std::memcpy(buffer, &i, 4);
    EXPECT_EQ(load(2, &out), 4);
    EXPECT_EQ(out.val, -7.0);

    int64_t l = INT64_C(1) << 40;
    std::memcpy(buffer, &l, 8);
    EXPECT_EQ(load(3, &out), 8);
    EXPECT_EQ(out.val, 1099511627776.0);

    i = 2;
    std::memcpy(buffer, &i, 4);
    EXPECT_EQ(load(4, &out), 4);
    EXPECT_EQ(out.kind, VALUE_BOOL);
    EXPECT_EQ(out.val, 2.0);
    EXPECT_TRUE(Value_ToBool(&out));

    RValue whole = MakeInt32(77);
    whole.flags = 5;
    std::memcpy(buffer, &whole, sizeof whole);
    // Code 5 copies a whole RValue of 16 bytes, including its kind, payload and flags.
    EXPECT_EQ(load(5, &out), 16);
    EXPECT_EQ(out.kind, VALUE_INT32);
    EXPECT_EQ(out.v32, 77);
    EXPECT_EQ(out.flags, 5u);

    HeldValue text("on the stack");
    RefString* holder = text.value.pString;
    std::memcpy(buffer, &holder, sizeof holder);
    EXPECT_EQ(load(6, &out), int(sizeof(void*)));
    EXPECT_EQ(out.kind, VALUE_STRING);
    EXPECT_EQ(out.pString, holder);
    // The loaded value shares the holder pointer without raising its count.
    EXPECT_EQ(holder->Count(), 1);

    EXPECT_EQ(load(9, &out), 0);
    EXPECT_EQ(out.kind, VALUE_UNDEFINED);
    EXPECT_EQ(out.val, 0.0);

    // Codes 7, 8 and 12 consume nothing and leave out as it was, while code 9 sets out to
    // undefined.
    for (int untouched : {7, 8, 12}) {
        out = MakeInt32(3);
        EXPECT_EQ(load(untouched, &out), 0);
        EXPECT_EQ(out.kind, VALUE_INT32);
        EXPECT_EQ(out.v32, 3);
    }
}

// ---- string makers ----------------------------------------------------------

TEST(ValueStringTest, SetStringCopiesEvenItsOwnText)
{
    HeldValue s("own text");
    s.value.flags = 0x40;
    // Passing the value's own text still gives the intact text of 8 characters, and the flags are
    // reset to 0.
    Value_SetString(&s.value, Value_GetCString(&s.value));
    EXPECT_STREQ(Value_GetCString(&s.value), "own text");
    EXPECT_EQ(s.value.pString->length, 8);
    EXPECT_EQ(s.value.flags, 0u);  // released first

    // A null text still gives a string kind with a holder, and that holder has null text and
    // length 0.
    Value_SetString(&s.value, nullptr);
    ASSERT_EQ(s.value.kind, VALUE_STRING);
    ASSERT_NE(s.value.pString, nullptr);
    EXPECT_EQ(s.value.pString->text, nullptr);
    EXPECT_EQ(s.value.pString->length, 0);
}

// Unlike Value_SetString, Value_InitString leaves the flags as they were and builds a holder of
// count 1.
TEST(ValueStringTest, InitStringKeepsTheFlags)
{
    RValue value;
    value.flags = 0x40;
    Value_InitString(&value, "lit");
    EXPECT_EQ(value.flags, 0x40u);
    EXPECT_EQ(value.pString->Count(), 1);
    EXPECT_EQ(value.pString->length, 3);
    Value_Release(&value);
}

TEST(ValueStringTest, AdoptedHoldersAreSharedNotDuplicated)
{
    // A new holder starts at count 1, and adopting it adds the value's count, giving 2.
    RefString* caption = RefString_New("Caption");
    RValue value;
    Value_AdoptString(&value, caption);
    EXPECT_EQ(value.pString, caption);
    EXPECT_EQ(caption->Count(), 2);

    // Either side may let go first; the text stays for the other.
    RefString_Drop(caption);
    EXPECT_STREQ(Value_GetCString(&value), "Caption");

    // Adopting the holder the value already shares is harmless.
    Value_AdoptString(&value, value.pString);
    EXPECT_EQ(value.pString->Count(), 1);
    EXPECT_STREQ(Value_GetCString(&value), "Caption");
    Value_Release(&value);
}

// ---- text form --------------------------------------------------------------

TEST(ValueTextTest, ScalarKinds)
{
    // Whole numbers that fit an int64 print without decimals and others with two, so 1e19 keeps
    // its ".00" while -2^63 does not, and -0.004 prints "-0.00". The bool 0.3 prints "1". A null
    // pointer prints "(nil)", an object prints "null", and the vector, null and iterator kinds
    // print nothing.
    RaisedErrors errors;
    const struct {
        RValue value;
        const char* text;
    } cases[] = {
        {MakeNumber(5.0), "5"},
        {MakeNumber(0.1), "0.10"},
        {MakeNumber(-0.004), "-0.00"},
        {MakeNumber(3.14159), "3.14"},
        {MakeNumber(-3.0), "-3"},
        {MakeNumber(NAN), "NaN"},
        {MakeNumber(INFINITY), "inf"},
        {MakeNumber(1e19), "10000000000000000000.00"},
        {MakeNumber(-9223372036854775808.0), "-9223372036854775808"},
        {MakeBool(1.0), "1"},
        {MakeBool(0.0), "0"},
        {MakeBool(0.3), "1"},
        {MakeInt32(-12), "-12"},
        {MakeInt64(-7), "-7"},
        {MakeKind(VALUE_UNDEFINED), "undefined"},
        {MakeKind(VALUE_PTR), "(nil)"},
        {MakeKind(VALUE_OBJECT), "null"},
        {MakeKind(VALUE_VEC3), ""},
        {MakeKind(VALUE_NULL), ""},
        {MakeKind(VALUE_ITERATOR), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(c.value), c.text) << c.text;
    }
    EXPECT_EQ(errors.Count(), 0u);
}

TEST(ValueTextTest, StringsAndUnset)
{
    // Longer than the first block, so the text form must grow its buffer and still print the text
    // whole.
    HeldValue s("a fairly long text that outgrows the first block");
    EXPECT_EQ(TextOf(s.value), "a fairly long text that outgrows the first block");
    RValue none;
    Value_InitString(&none, nullptr);
    EXPECT_EQ(TextOf(none), "");
    Value_Release(&none);

    RaisedErrors errors;
    // Unset prints nothing but raises exactly one report.
    EXPECT_EQ(TextOf(MakeKind(VALUE_UNSET)), "");
    EXPECT_TRUE(errors.Only("STRING argument is unset"));
}

// The fixture owns three values and releases them in TearDown, so arrays built by a test are freed
// even if an expectation fails.
class ValueArrayTextTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (RValue& value : values)
            Value_Release(&value);
    }
    // values[i][index] = number
    void Put(int i, int32_t index, double number)
    {
        // The slot's old content is released first, so overwriting an element that held an array
        // drops that reference; the cycle test relies on this to free its arrays.
        RValue* slot = Value_ArraySlotForWrite(&values[i], index);
        Value_Release(slot);
        slot->kind = VALUE_NUMBER;
        slot->val = number;
    }
    // Goes through Value_AssignIndexed, so the element shares the source array instead of copying
    // it.
    void PutValue(int i, int32_t index, const RValue& value) { Value_AssignIndexed(&values[i], &value, index); }

    RValue values[3];
};

TEST_F(ValueArrayTextTest, RowsAndElements)
{
    Put(0, 0, 1);
    Put(0, 1, 2);
    Put(0, 2, 3);
    // Each row prints in braces followed by a separator, so one row of 1, 2, 3 prints as "{ {
    // 1,2,3 },  }".
    EXPECT_EQ(TextOf(values[0]), "{ { 1,2,3 },  }");

    // Index ARRAY_ROW_STRIDE+1 falls in row 1, column 1, so row 0 stays empty and row 1 gets a 0
    // before the 0.50.
    Put(1, ARRAY_ROW_STRIDE + 1, 0.5);
    EXPECT_EQ(TextOf(values[1]), "{ {  }, { 0,0.50 },  }");

    // A null holder and an empty holder both print as "{  }".
    RValue noHolder = MakeKind(VALUE_ARRAY);
    noHolder.pArray = nullptr;
    EXPECT_EQ(TextOf(noHolder), "{  }");
    values[2].kind = VALUE_ARRAY;
    values[2].pArray = RefArray_Create(&values[2]);
    EXPECT_EQ(TextOf(values[2]), "{  }");
}

TEST_F(ValueArrayTextTest, SharedSubArrayPrintsInFullEachTime)
{
    Put(0, 0, 1);
    PutValue(1, 0, values[0]);
    PutValue(1, 1, values[0]);
    PutValue(1, 2, values[0]);
    // The same sub-array appears three times and prints in full each time; only a true cycle is
    // cut short.
    EXPECT_EQ(TextOf(values[1]), "{ { { { 1 },  },{ { 1 },  },{ { 1 },  } },  }");
    // The stamps do not keep a later conversion from entering again.
    EXPECT_EQ(TextOf(values[1]), "{ { { { 1 },  },{ { 1 },  },{ { 1 },  } },  }");
}

TEST_F(ValueArrayTextTest, ArrayThatContainsItselfStaysFinite)
{
    Put(0, 0, 1);
    PutValue(0, 1, values[0]);  // after the first element: the base stamp has moved
    PutValue(0, ARRAY_ROW_STRIDE, values[0]);
    // Where a cycle comes back to an array already being printed, "{  }" stands in its place, so
    // the output stays finite.
    EXPECT_EQ(TextOf(values[0]), "{ { 1,{  } }, { {  } },  }");

    // Through another array: a = [1, b], b = [a].
    Put(1, 0, 1);
    PutValue(2, 0, values[1]);
    PutValue(1, 1, values[2]);
    EXPECT_EQ(TextOf(values[1]), "{ { 1,{ { {  } },  } },  }");

    // Break the cycles so that every array is freed.
    Put(0, 1, 0);
    Put(0, ARRAY_ROW_STRIDE, 0);
    Put(1, 1, 0);
}

TEST(ValueTextTest, CursorGrowsTheBlock)
{
    // Growth rule from the expectations: "abc" plus its terminator fits 4. Adding "de" would need
    // 6, so the capacity doubles to 8. Adding 10 more characters to the 5 used needs 5+10+2 = 17,
    // which is larger than 16, so 17 is used.
    int32_t capacity = 4;
    char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    char* cursor = start;
    TextCursor_Append(&cursor, &start, &capacity, "abc");
    EXPECT_EQ(capacity, 4);
    TextCursor_Append(&cursor, &start, &capacity, "de");
    EXPECT_EQ(capacity, 8);  // twice the capacity
    TextCursor_Append(&cursor, &start, &capacity, "0123456789");
    EXPECT_EQ(capacity, 17);  // used + length + 2 is larger
    EXPECT_STREQ(start, "abcde0123456789");
    EXPECT_EQ(cursor - start, 15);
    MemoryManager_Free(start);
}

}  // namespace
