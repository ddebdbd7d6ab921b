// Date objects: construction from fields (UTC, years 0-99 as 19xx, months
// out of range carried), ISO text out and in, Date.UTC and Date.now, the
// unimplemented methods, and the range errors of toISOString.
#include <cmath>
#include <cstdint>
#include <random>

#include <gmock/gmock.h>

#include "runner/script/DateObject.h"
#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "tests/script/DataObjectTestSupport.h"
#include "tests/vm/VmTestSupport.h"

namespace {

using DateObject = DataObjectFixture;

std::vector<RValue> Numbers(std::initializer_list<double> values)
{
    // Builds one number argument for each value, in order, for the Date calls below.
    std::vector<RValue> args;
    for (double x : values)
        args.push_back(ScriptFixture::Number(x));
    return args;
}

// Drives the Date functions directly and through the global Date object, turning each result into
// a value a test can compare.
class DateObjectRun : public DataObjectFixture {
public:
    // new Date(args...)
    VXObjectBase* NewDate(std::vector<RValue> args)
    {
        RValue made;
        // The constructor is called with null self and null function, the way new Date(...)
        // reaches it. The arguments are released after the call.
        JS_Date_Construct(&made, nullptr, nullptr, int(args.size()), args.data());
        for (RValue& arg : args)
            Value_Release(&arg);
        // Gives null when construction produced no object.
        return Value_Kind(&made) == VALUE_OBJECT ? made.pObject : nullptr;
    }
    std::string Iso(VXObjectBase* date)
    {
        // toISOString is found on the Date prototype and called with date as this. A thrown error
        // is returned as "name: message", so refused times compare as text.
        RValue text = CallOn(JS_Prototypes.date, date, "toISOString");
        return Threw() ? Thrown() : TextOf(text);
    }
    double TimeOf(VXObjectBase* date)
    {
        RValue primitive;
        JS_PrimitiveValueOf(date, &primitive);
        // The time value is read through the object's primitive value; -1.0 marks an answer that
        // is not a number.
        return Value_Kind(&primitive) == VALUE_NUMBER ? primitive.val : -1.0;
    }
    double Parse(const char* text)
    {
        // Date.parse is called with null as this.
        RValue result = CallOn(Member(nullptr, "Date"), nullptr, "parse", {Text(text)});
        return Value_Kind(&result) == VALUE_NUMBER ? result.val : -1.0;
    }
};

TEST_F(DateObjectRun, FieldsAreUtcAndWrittenAsIsoText)
{
    // Month is 0-based, and out-of-range months or days carry: month 12 of 2020 is January 2021,
    // and 29 February 2019 is 1 March. 1900 is not a leap year, so its 29 February is 1 March too.
    // Fractional fields are cut toward zero: day 1.9 becomes 1 and hour 1.5 becomes 1.
    const struct {
        std::initializer_list<double> fields;
        const char* iso;
    } cases[] = {
        {{2000, 0, 1}, "2000-01-01T00:00:00.000Z"},
        {{99, 0, 1}, "1999-01-01T00:00:00.000Z"},
        {{2020, 2, 1}, "2020-03-01T00:00:00.000Z"},
        {{2020, 1, 29}, "2020-02-29T00:00:00.000Z"},
        {{2019, 1, 29}, "2019-03-01T00:00:00.000Z"},
        {{2020, -1, 1}, "2019-12-01T00:00:00.000Z"},
        {{2020, 12, 1}, "2021-01-01T00:00:00.000Z"},
        {{2000, 1, 29, 23, 59, 59, 999}, "2000-02-29T23:59:59.999Z"},
        {{1900, 1, 29}, "1900-03-01T00:00:00.000Z"},
        {{1969, 11, 31, 23, 59, 59, 999}, "1969-12-31T23:59:59.999Z"},
        {{1600, 0, 1}, "1600-01-01T00:00:00.000Z"},
        {{2000, 0, 1.9, 1.5}, "2000-01-01T01:00:00.000Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Iso(NewDate(Numbers(c.fields))), c.iso) << c.iso;
    // 1970 to 1999 is 30 years with 7 leap days, so 10957 days × 86400000 ms = 946684800000.
    EXPECT_EQ(TimeOf(NewDate(Numbers({2000, 0, 1}))), 946684800000.0);
    // A single number is taken as a time, not a year: -1 ms is one millisecond before the epoch.
    EXPECT_EQ(Iso(NewDate(Numbers({-1}))), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(TimeOf(NewDate(Numbers({1.5}))), 1.5) << "one number is kept unclipped";
}

TEST_F(DateObjectRun, CalendarArithmeticRoundTripsEveryDay)
{
    // Fields taken apart from a time and put back together give the time
    // again, across leap years, centuries and negative times.
    std::mt19937_64 random(7);
    // About ±547 years from 1970, so the dates cross centuries, including 1900 and 2100 (not leap
    // years) and 2000 (a leap year).
    std::uniform_real_distribution<double> days(-200000.0, 200000.0);
    for (int i = 0; i < 20000; ++i) {
        const double t = std::floor(days(random) * 86400000.0);
        // Floor division keeps the time of day non-negative for negative times: t = -1 gives
        // floor(-1/86400000) = -1 and withinDay = 86399999.
        const double withinDay = t - std::floor(t / 86400000.0) * 86400000.0;
        // MonthFromTime is 0-based, the form MakeDay takes, so the fields go back unchanged.
        const double day = MakeDay(YearFromTime(t), MonthFromTime(t), DateFromTime(t));
        ASSERT_EQ(MakeDate(day, withinDay), t) << "t = " << t;
        ASSERT_GE(DateFromTime(t), 1.0);
        ASSERT_LE(DateFromTime(t), 31.0);
    }
}

TEST_F(DateObjectRun, ParseReadsIsoTextAndGivesZeroForGarbage)
{
    // An offset is subtracted to reach UTC. 10:20 at +02:00 is 08:20, and at -01:30 it is 11:50.
    // "+02" without minutes reads like "+02:00". A time with no offset, like "T10", is taken as
    // UTC.
    const double may17 = 1589673600000.0;  // 2020-05-17T00:00:00Z
    const struct {
        const char* text;
        double want;
    } cases[] = {
        {"2020-05-17", may17},
        {"2020-05-17T10:20:30.123+02:00", may17 + 8 * 3600000.0 + 20 * 60000.0 + 30123.0},
        {"2020-05-17T10:20:30.123-01:30", may17 + 11 * 3600000.0 + 50 * 60000.0 + 30123.0},
        {"2020-05-17T10:20:30.123+02", may17 + 8 * 3600000.0 + 20 * 60000.0 + 30123.0},
        {"2020-05-17T10:20:30.123Z", may17 + 10 * 3600000.0 + 20 * 60000.0 + 30123.0},
        {"2020-05-17T10:20:30+02:00", may17 + 10 * 3600000.0 + 20 * 60000.0 + 30000.0},
        {"2020-05-17T10", may17 + 10 * 3600000.0},
        {"2020-05", 1588291200000.0},
        {"2020-5-17", 1577836800000.0},
        {"2020", 1577836800000.0},
        {"garbage", 0.0},
        {"", 0.0},
        {"202", 0.0},
        {"\xC3\xA9" "2020", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), c.want) << c.text;
    // None of the texts, including the garbage ones, threw.
    EXPECT_FALSE(Threw());
    // A text is construction's one argument the same way.
    EXPECT_EQ(TimeOf(NewDate({Text("2020-05-17")})), may17);
    // parse with no argument also answers 0.
    RValue none = CallOn(Member(nullptr, "Date"), nullptr, "parse");
    EXPECT_EQ(none.val, 0.0);
}

TEST_F(DateObjectRun, UtcAndNow)
{
    VXObjectBase* date = Member(nullptr, "Date");
    ASSERT_NE(date, nullptr);
    const struct {
        std::initializer_list<double> fields;
        double want;
    } cases[] = {
        {{2000}, 946684800000.0},
        {{}, -2208988800000.0},
        {{2000, 0, 1, 0, 0, 0, 1}, 946684800001.0},
        {{275761, 0, 1}, std::nan("")},
    };
    for (const auto& c : cases) {
        RValue result = CallOn(date, date, "UTC", Numbers(c.fields));
        ASSERT_EQ(Value_Kind(&result), VALUE_NUMBER);
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(result.val));
        else
            EXPECT_EQ(result.val, c.want);
    }
    RValue now = CallOn(date, date, "now");
    // now and new Date() both give whole seconds, multiples of 1000 ms. The lower bound only
    // checks that a current time was read.
    EXPECT_EQ(std::fmod(now.val, 1000.0), 0.0);
    EXPECT_GT(now.val, 1.7e12);
    EXPECT_EQ(std::fmod(TimeOf(NewDate({})), 1000.0), 0.0);
}

TEST_F(DateObjectRun, OnlyToIsoStringIsImplementedAndItRefusesBadTimes)
{
    VXObjectBase* date = NewDate(Numbers({0}));
    // Each call is expected to throw ReferenceError; the next CallOn clears it before its own
    // call.
    for (const char* name : {"getTime", "toString", "valueOf", "setFullYear", "toJSON", "getTimezoneOffset"}) {
        CallOn(JS_Prototypes.date, date, name);
        EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function") << name;
    }
    // Date called as a function converts a new Date to text: toString.
    CallOn(m_global, nullptr, "Date");
    EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function");
    const struct {
        const char* what;
        VXObjectBase* date;
    } refused[] = {
        {"NaN", NewDate(Numbers({std::nan("")}))},
        {"1e300", NewDate(Numbers({1e300}))},
        {"-Infinity", NewDate(Numbers({-HUGE_VAL}))},
        {"8.64e15 + 1", NewDate(Numbers({8.64e15 + 1}))},
        {"the prototype", JS_Prototypes.date},
        {"a plain object", JS_NewPlainObject()},
    };
    for (const auto& c : refused)
        EXPECT_EQ(Iso(c.date), "RangeError: NoMessage") << c.what;
    // The ends of the range are written as the format gives them.
    EXPECT_EQ(Iso(NewDate(Numbers({8.64e15}))), "275760-09-13T00:00:00.000Z");
    // -62198755200000 ms is the start of year -1, written with a sign and three digits.
    EXPECT_EQ(Iso(NewDate(Numbers({-62198755200000.0}))), "-001-01-01T00:00:00.000Z");
}

TEST_F(DateObject, ConstructorAndPrototypeAreLinked)
{
    VXObjectBase* date = Member(nullptr, "Date");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(Member(JS_Prototypes.date, "constructor"), date);
    // Reserved slot 0 of the Date constructor holds Date.prototype, and the prototype's
    // constructor property points back at Date.
    EXPECT_EQ(JS_ReservedSlotObject(date, 0), JS_Prototypes.date);
    const struct {
        VXObjectBase* holder;
        const char* name;
        double length;
    } lengths[] = {{m_global, "Date", 7}, {date, "UTC", 7}, {date, "now", 0}, {date, "parse", 0}};
    for (const auto& c : lengths) {
        RValue length;
        JS_GetProperty(Member(c.holder, c.name), &length, "length");
        EXPECT_EQ(length.val, c.length) << c.name;
    }
}

// A game with script objects whose room code (run with the global object
// as self) reads "Math" and "Date" as the instance names a compiler lists.
datafile::DataFileDesc StandardObjectGame(const std::string& roomCode)
{
    AsmGame game;
    game.desc.header.infoFlags |= 0x8000;
    const char* const names[] = {"\x01prototype", "\x01" "elements", "Math", "Date"};
    // Each name gets the id of its position, so "Math" is variable 2 and "Date" is variable 3, all
    // with scope -1.
    for (int32_t slot = 0; slot < 4; ++slot)
        game.desc.variables.push_back(datafile::VariableDesc{.name = names[slot], .scope = -1, .id = slot});
    game.AddRoom(roomCode);
    return game.Assemble();
}

// holder.method(arguments...) with the holder's code pushed twice.
std::string MethodCall(const std::string& holder, const std::string& method, const std::vector<std::string>& args)
{
    std::string code;
    // Arguments are emitted last to first, then the holder twice. One holder copy is read by the
    // stacktop access that fetches the method, and the call takes the argument count.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        code += *it;
    return code + holder + holder + "push.v stacktop." + method + "\ncall.v " + std::to_string(args.size()) + "\n";
}

TEST(DateObjectGame, RoundParseAndIsoTextAnswerInARealRun)
{
    using namespace asm_calls;
    const std::string math = "push.v self.Math\n";
    const std::string date = "push.v self.Date\n";
    // new Date(2020, 2, 1) is stored in self.d before toISOString is called on it; month 2 is
    // March.
    const std::string isoOf = Call("@@new@@", {date, Num(2020), Num(2), Num(1)}) + "pop.v.v self.d\n" +
                              MethodCall("push.v self.d\n", "toISOString", {});
    // A Date at time 1e300, whose toISOString throws RangeError.
    const std::string tooFar = Call("@@new@@", {date, Num(1e300)}) + "pop.v.v self.far\n" +
                               MethodCall("push.v self.far\n", "toISOString", {});
    // Expected lines, in order: 2 from round(2.5), 0 from round(1e10), 0 from parse("garbage"),
    // then the ISO text. tooFar runs between the try hook and unhook; its throw lands at handler,
    // which prints the error's name and finishes the catch. Without a throw, "b done" skips the
    // handler.
    const std::string code = Print(MethodCall(math, "round", {Num(2.5)})) +
                             Print(MethodCall(math, "round", {Num(1e10)})) +
                             Print(MethodCall(date, "parse", {Str("garbage")})) + Print(isoOf) +
                             "push.i -1\nconv.i.v\npush.i @handler\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n" +
                             tooFar + "popz.v\ncall.i @@try_unhook@@ 0\npopz.v\nb done\nhandler:\n" +
                             "push.v stacktop.name\n" + kPrint + "call.i @@finish_catch@@ 0\npopz.v\ndone:\n" +
                             Print(Str("end"));
    // The whole game runs in the runner, and the exit code must be 0 as well as the output
    // matching.
    const auto result = vm_test::RunRunner(StandardObjectGame(code), "standard_objects");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, ::testing::HasSubstr("2\n0\n0\n2020-03-01T00:00:00.000Z\nRangeError\nend\n"))
        << result.output;
}

}  // namespace
