// The date built-ins under two process zones (UTC and one with daylight
// saving), with the values of date_reference.py (Python's calendar and
// zoneinfo, checked with GNU date).

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "functions/BuiltinCalls.h"
#include "runner/functions/DateTime.h"
#include "runner/core/RefArray.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/object/VariableBuiltIn.h"

namespace {

// The two values date_set_timezone takes in these tests: 0 selects the process's local zone and 1
// selects UTC.
constexpr double kLocal = 0, kUtc = 1;

// Runs the test body under a process zone and puts the old one back.
class ZoneScope {
public:
    // Records whether TZ was set at all and its old text, so the destructor can either restore it
    // or remove it; tzset makes the C library reread the variable.
    explicit ZoneScope(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Also returns the built-ins to the local setting with Date_SetUtc(false), because a test body
    // may leave UTC selected for the next test.
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        Date_SetUtc(false);
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

class DateBuiltins : public ::testing::Test {
protected:
    BuiltinCalls calls{Function_Misc_Register};

    // Calls a built-in by name and answers its number; the argument list defaults to empty.
    double N(const char* name, const std::vector<double>& args = {}) { return calls.Number(name, args); }
    void Zone(double setting) { N("date_set_timezone", {setting}); }
    // Answers the built-in's string result, or "" when it returns another kind or no text, and
    // releases the value in either case.
    std::string Text(const char* name, double value)
    {
        RValue r = calls.Call(name, {value});
        std::string text = Value_Kind(&r) == VALUE_STRING && Value_GetCString(&r) != nullptr ? Value_GetCString(&r) : "";
        Value_Release(&r);
        return text;
    }
};

struct ZoneCase {
    const char* zone;
    double localMidnight2000;  // date_create_date(2000, 1, 1) in the local setting
    double localHourOfNoonUtc;  // date_get_hour, local setting, of 2020-07-01 12:00 made in UTC
};

// Midnight at the start of 2000 is day 36526 plus half a second (0.5 / 86400, the same half second
// as the creation results below). Berlin is one hour ahead of UTC in winter, so its local midnight
// falls an hour earlier; under summer time, UTC noon in July reads as 14:00.
const ZoneCase kZones[] = {
    {"UTC", 36526.000005787035, 12},
    {"Europe/Berlin", 36525.95833912037, 14},
};

TEST_F(DateBuiltins, TheWorkedValuesHoldUnderBothZones)
{
    for (const ZoneCase& z : kZones) {
        SCOPED_TRACE(z.zone);
        ZoneScope scope(z.zone);
        for (double setting : {kLocal, kUtc}) {
            Zone(setting);
            const double midnight = N("date_create_date", {2000, 1, 1});
            // In the UTC setting the created moment does not depend on the process zone.
            EXPECT_EQ(midnight, setting == kUtc ? 36526.000005787035 : z.localMidnight2000);
            EXPECT_EQ(N("date_get_second", {midnight}), 0);
            EXPECT_EQ(N("date_get_year", {midnight}), 2000);
            EXPECT_EQ(N("date_get_day", {midnight}), 1);
            // Made and taken apart in the same setting: the fields come back.
            EXPECT_EQ(N("date_get_minute_of_year", {N("date_create_datetime", {2021, 1, 2, 0, 1, 0})}), 1441);
            EXPECT_EQ(N("date_get_hour_of_year", {N("date_create_datetime", {2021, 1, 1, 13, 30, 0})}), 13);
            // Day 31 of February carries into March; the step is taken in UTC.
            const double jan31 = N("date_create_date", {2020, 1, 31});
            // January 31 plus one month is February 31; in 2020 February has 29 days, so the date
            // carries two days into March.
            const double later = N("date_inc_month", {jan31, 1});
            EXPECT_EQ(N("date_get_month", {later}), 3);
            EXPECT_EQ(N("date_get_day", {later}), 2);
        }
        // Made in UTC, then read in the local setting: the same moment shows the zone's hour.
        Zone(kUtc);
        const double noon = N("date_create_datetime", {2020, 7, 1, 12, 0, 0});
        EXPECT_EQ(N("date_get_hour", {noon}), 12);
        Zone(kLocal);
        EXPECT_EQ(N("date_get_hour", {noon}), z.localHourOfNoonUtc);
    }
    // 365 days over a 365.25-day year gives this ratio. The month span of 130.4375 - 100 = 30.4375
    // days is 365.25 / 12, exactly one month.
    EXPECT_EQ(N("date_year_span", {36526.0, 36526.0 + 365}), 0.999315537303217);
    EXPECT_EQ(N("date_month_span", {100.0, 130.4375}), 1.0);
}

TEST_F(DateBuiltins, CalendarFieldsCountAsTheGameExpects)
{
    ZoneScope scope("UTC");
    Zone(kUtc);
    // Each case builds a UTC moment from year, month, day, hour and minute and reads one field.
    // For example, 2021-01-02 00:01 is 86400 + 60 = 86460 seconds into the year, and 2021-01-03, a
    // Sunday, is weekday 0.
    struct Case {
        double y, m, d, h, mi;
        const char* getter;
        double expected;
    } cases[] = {
        {2021, 1, 1, 0, 0, "date_get_day_of_year", 1},   {2020, 12, 31, 0, 0, "date_get_day_of_year", 366},
        {2021, 1, 6, 0, 0, "date_get_week", 0},          {2021, 1, 7, 0, 0, "date_get_week", 1},
        {2021, 12, 31, 0, 0, "date_get_week", 52},       {2021, 3, 1, 0, 0, "date_days_in_month", 31},
        {2020, 2, 10, 0, 0, "date_days_in_month", 29},   {2021, 2, 10, 0, 0, "date_days_in_month", 28},
        {2000, 6, 1, 0, 0, "date_leap_year", 1},         {2100, 6, 1, 0, 0, "date_days_in_year", 365},
        {2021, 1, 3, 0, 0, "date_get_weekday", 0},       {2021, 1, 2, 0, 1, "date_get_second_of_year", 86460},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(c.getter, {N("date_create_datetime", {c.y, c.m, c.d, c.h, c.mi, 0})}), c.expected)
            << c.getter << " " << c.y << "-" << c.m << "-" << c.d;
}

TEST_F(DateBuiltins, ValidityComparisonsAndParts)
{
    // date_valid_date rejects February 29 of a common year and any date before 1970;
    // date_valid_datetime and date_valid_time accept hours 0..23 and seconds 0..59 only.
    EXPECT_EQ(N("date_valid_date", {2019, 2, 29}), 0);
    EXPECT_EQ(N("date_valid_date", {2020, 2, 29}), 1);
    EXPECT_EQ(N("date_valid_date", {1969, 12, 31}), 0);
    EXPECT_EQ(N("date_valid_datetime", {2020, 1, 1, 23, 59, 59}), 1);
    EXPECT_EQ(N("date_valid_datetime", {2020, 1, 1, 24, 0, 0}), 0);
    EXPECT_EQ(N("date_valid_time", {-1, 0, 0}), 0);
    EXPECT_EQ(N("date_valid_time", {0, 0, 60}), 0);
    // February 29 of a common year carries to 1 March.
    ZoneScope scope("UTC");
    Zone(kUtc);
    // date_create_date does not refuse what date_valid_date rejects: 29 February 2019 runs on into
    // March.
    const double carried = N("date_create_date", {2019, 2, 29});
    EXPECT_EQ(N("date_get_month", {carried}), 3);
    EXPECT_EQ(N("date_get_day", {carried}), 1);

    // date_compare_date looks only at the whole day (10.2 and 10.9 are both day 10), and
    // date_compare_time looks only at the fraction (0.25 against 0.25).
    EXPECT_EQ(N("date_compare_date", {10.2, 10.9}), 0);
    EXPECT_EQ(N("date_compare_date", {11.2, 10.9}), 1);
    EXPECT_EQ(N("date_compare_time", {10.25, 11.25}), 0);
    EXPECT_EQ(N("date_compare_time", {10.5, 11.25}), 1);
    EXPECT_EQ(N("date_compare_datetime", {1.0, 2.0}), -1);
    EXPECT_EQ(N("date_compare_datetime", {2.0, 2.0}), 0);
    // The whole part is the date and the fraction is the time of day; 0.75 is 18:00.
    EXPECT_EQ(N("date_date_of", {36526.75}), 36526);
    EXPECT_EQ(N("date_time_of", {36526.75}), 0.75);
}

TEST_F(DateBuiltins, FailedBreakdownsGiveTheirDefaults)
{
    ZoneScope scope("Europe/Berlin");
    for (double setting : {kLocal, kUtc}) {
        Zone(setting);
        // 0.0 lies before 1970 and 2000000.0 lies far past the range. Each getter then answers its
        // default instead of a field from a failed breakdown.
        for (double outside : {0.0, 2000000.0}) {
            EXPECT_EQ(N("date_get_year", {outside}), -1);
            EXPECT_EQ(N("date_get_day_of_year", {outside}), 0);
            EXPECT_EQ(N("date_days_in_year", {outside}), 365);
            EXPECT_EQ(N("date_days_in_month", {outside}), 0);
            EXPECT_EQ(N("date_inc_day", {outside, 1}), -1);
            EXPECT_EQ(Text("date_date_string", outside), "invalid time");
        }
    }
    // Twelve hours before 1970 are a UTC moment, not a local one.
    const double before1970 = 25569.0 - 0.25;
    // The same value answers 1969 in the UTC setting but fails with -1 in the local one.
    Zone(kUtc);
    EXPECT_EQ(N("date_get_year", {before1970}), 1969);
    Zone(kLocal);
    EXPECT_EQ(N("date_get_year", {before1970}), -1);
}

TEST_F(DateBuiltins, CreationOutsideTheRangeIsReported)
{
    ZoneScope scope("UTC");
    Zone(kUtc);
    // A failed creation answers the stamp -1 plus the half second seen in every created moment,
    // turned into days counted from 25569; the report text names the pre-1970 case.
    EXPECT_EQ(N("date_create_datetime", {1960, 1, 1, 0, 0, 0}), (-1 + 0.5) / 86400 + 25569);
    EXPECT_TRUE(calls.OnlyReport("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect", true));
    N("date_create_date", {3001, 1, 1});
    EXPECT_TRUE(calls.OnlyReport("invalid date conversion", true));
    // Fields beyond what the calendar record holds fail the same way.
    EXPECT_EQ(N("date_create_date", {-2147483648.0, 1, 1}), (-1 + 0.5) / 86400 + 25569);
    EXPECT_TRUE(calls.OnlyReport("invalid date conversion", true));
    // An INT_MIN month fails the same way as an out-of-range year.
    N("date_create_datetime", {2000, -2147483648.0, 1, 0, 0, 0});
    EXPECT_TRUE(calls.OnlyReport("invalid date conversion", true));
}

TEST_F(DateBuiltins, MendedCases)
{
    ZoneScope scope("UTC");
    Zone(kUtc);
    // A time alone is a day fraction.
    EXPECT_EQ(N("date_create_time", {13, 30, 0}), 0.5625);
    EXPECT_TRUE(calls.reports.empty());
    // Values at the very start of 1970 are 1970, not a moment in 2040.
    EXPECT_EQ(N("date_get_year", {25569.00001}), 1970);
    EXPECT_EQ(N("date_get_year", {25569.0001}), 1970);
    // Increments that leave the range answer -1 instead of a value made from
    // the platform's failure.
    const double late = N("date_create_date", {3000, 12, 1});
    // December 3000 plus a month reaches 3001, beyond what creation accepts above, so the
    // increment answers -1; an increment of INT_MAX years does the same.
    EXPECT_EQ(N("date_inc_month", {late, 1}), -1);
    EXPECT_EQ(N("date_inc_year", {late, 2147483647}), -1);
    // 43200 seconds before the first moment of 1970 still converts, to 12:00 the day before; one
    // second more fails.
    EXPECT_EQ(N("date_inc_second", {25569.0, -43201}), -1);
    EXPECT_EQ(N("date_get_hour", {N("date_inc_second", {25569.0, -43200})}), 12);
}

TEST_F(DateBuiltins, TextFormsUseTheUserTimeLocaleWithoutSwitchingTheProcess)
{
    ZoneScope scope("UTC");
    Zone(kUtc);
    // Records the process locale so the final check can show the text built-ins never changed it.
    // LC_TIME is set to C for the expected forms, then restored or removed.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* saved = std::getenv("LC_TIME");
    const std::string savedTime = saved != nullptr ? saved : "";
    setenv("LC_TIME", "C", 1);
    const double moment = N("date_create_datetime", {2020, 6, 1, 13, 5, 9});
    // C-locale forms: month/day/two-digit year, 24-hour time, and a day padded to two characters
    // in the full form.
    EXPECT_EQ(Text("date_date_string", moment), "06/01/20");
    EXPECT_EQ(Text("date_time_string", moment), "13:05:09");
    EXPECT_EQ(Text("date_datetime_string", moment), "Mon Jun  1 13:05:09 2020");
    if (saved != nullptr)
        setenv("LC_TIME", savedTime.c_str(), 1);
    else
        unsetenv("LC_TIME");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST_F(DateBuiltins, TheSettingAndTheClock)
{
    // No ZoneScope is used here: the setting starts local (0), and a setting of 5 reads back as 1.
    EXPECT_EQ(N("date_get_timezone"), 0);
    EXPECT_EQ(N("date_set_timezone", {5}), 0);
    EXPECT_EQ(N("date_get_timezone"), 1);
    // Taken before the call, so the built-in's clock must be no earlier than this and no more than
    // two seconds later.
    const double before = Date_FromStamp(int64_t(time(nullptr)));
    const double now = N("date_current_datetime");
    EXPECT_GE(now, before);
    EXPECT_LE(now - before, 2.0 / 86400);
    EXPECT_EQ(N("date_is_today", {now}), 1);
    // One day earlier is no longer today.
    EXPECT_EQ(N("date_is_today", {now - 1}), 0);
    EXPECT_EQ(N("date_set_timezone", {0}), 0);
    EXPECT_EQ(N("date_get_timezone"), 0);
}

TEST_F(DateBuiltins, TheCurrentTimeVariablesFollowTheSetting)
{
    ZoneScope scope("Europe/Berlin");  // never the UTC hour
    Variable_BuiltIn_Init();
    // The getter is called directly, with no instance and no array index.
    const BuiltinVariable* variable = Variable_BuiltIn_Get(Variable_BuiltIn_Find("current_hour"));
    ASSERT_NE(variable, nullptr);
    auto hourNow = [&] {
        RValue out;
        variable->getter(nullptr, ARRAY_INDEX_NONE, &out);
        return Value_ToReal(&out);
    };
    // For each setting, the variable's hour must match the C library's breakdown of the same
    // second in the matching zone, UTC or local.
    for (double setting : {kUtc, kLocal}) {
        Zone(setting);
        const time_t now = time(nullptr);
        struct tm parts = {};
        if (setting == kUtc)
            gmtime_r(&now, &parts);
        else
            localtime_r(&now, &parts);
        EXPECT_EQ(hourNow(), parts.tm_hour) << (setting == kUtc ? "UTC" : "local");
    }
    // Paired with the Variable_BuiltIn_Init call at the start of the test.
    Variable_BuiltIn_Clear();
}

}  // namespace
