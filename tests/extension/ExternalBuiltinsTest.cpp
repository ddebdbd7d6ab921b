// The external-call built-ins: their argument checks and reports, the
// fixed and counted forms against the probe library, freeing, the C
// library's own functions compared with the same calls made by Python's
// ctypes, and extension options from the options ini.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "extension/ProbeChecksum.h"
#include "functions/BuiltinCalls.h"
#include "runner/core/Console.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/net/ExternalLibrary.h"
#include "runner/support/IniFile.h"

namespace {

// Each test gets a fresh BuiltinCalls built from Function_Misc_Register, with MainConsole pointed
// at main_ so that the reports the built-ins write can be read back and matched.
class ExternalBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global console is saved here and put back in TearDown. Without that, later tests
        // would write through a pointer to this fixture's destroyed main_.
        savedMain_ = MainConsole;
        MainConsole = &main_;
        calls = std::make_unique<BuiltinCalls>(Function_Misc_Register);
    }
    void TearDown() override
    {
        // The builtin table goes first. Then the probe library is freed and the definition table
        // reset, so the next test starts with no loaded library and no ids. MainConsole is
        // restored last, after every other cleanup step.
        calls.reset();
        DLL_Free("libextension_probe.so");
        DLL_Reset();
        MainConsole = savedMain_;
    }

    // Calls a built-in by name and answers its number. The external_define forms answer a new id,
    // or -1 when they refuse the definition.
    double Define(const char* name, ArgList args) { return calls->Number(name, std::move(args)); }

    TErrStreamConsole main_;
    std::unique_ptr<BuiltinCalls> calls;
    tagIConsole* savedMain_ = nullptr;
};

// The kind is set before Value_SetString, so the value never holds an uninitialized kind when the
// text is stored.
RValue Str(const char* text)
{
    RValue v;
    v.kind = VALUE_UNDEFINED;
    Value_SetString(&v, text);
    return v;
}

TEST_F(ExternalBuiltinsTest, CountedDefinitionsCheckTheirArgumentsBeforeDefining)
{
    struct Case {
        int32_t count;
        int32_t kind;  // of every argument
        int32_t given;  // arguments after the five
        const char* report;
    };
    // Each case defines the missing function "no_such", so the expected report is the one from the
    // first check that fails. Only the last case passes every argument check and fails on the
    // lookup, which shows that the checks run first. For {2, 0, 3}, two arguments are declared but
    // three kinds follow.
    const Case cases[] = {
        {17, 0, 17, "DLL functions can have at most 16 arguments"},
        {5, 1, 5, "DLL functions with more than 4 arguments cannot have string arguments"},
        {5, 2, 5, "DLL functions with more than 4 arguments cannot have string arguments"},
        {2, 0, 3, "Wrong number of arguments to external_define()"},
        {1, 0, 1, "Error defining an external function."},  // no such function
    };
    for (const Case& c : cases) {
        // The fifth argument is the declared count. The kinds adopted below follow it, one per
        // argument.
        ArgList args = Args(Str("libextension_probe.so"), Str("no_such"), Real(0), Real(0), Real(c.count));
        for (int i = 0; i < c.given; ++i)
            args.Adopt(Real(c.kind));
        EXPECT_EQ(Define("external_define", std::move(args)), -1) << c.report;
        EXPECT_TRUE(calls->OnlyReport(c.report, false)) << c.report;
    }
    // A kind of 2 counts as a number up to four arguments.
    const double id = Define("external_define", Args(Str("libextension_probe.so"), Str("shape_111"), Real(0), Real(0),
                                                     Real(2), Real(2), Real(0)));
    // Two kind-2 arguments are declared under the counted form, with a number result.
    ASSERT_GE(id, 0);
    // The probe mixes left to right: 4 * 3 + 5 = 17. Swapped arguments would give 5 * 3 + 4 = 19
    // instead.
    EXPECT_EQ(calls->Number("external_call", Args(Real(id), Real(4), Real(5))), ProbeChecksum({{false, 4, nullptr}, {false, 5, nullptr}}));
}

TEST_F(ExternalBuiltinsTest, FixedFormsDeclareKindsAndCallWithTheirCounts)
{
    // (text, kind 2 = number) answering a text.
    const double mixed = Define("external_define2",
                                Args(Str("libextension_probe.so"), Str("shape_122"), Real(1), Real(2), Real(1)));
    ASSERT_GE(mixed, 0);
    RValue answer = calls->Call("external_call2", Args(Real(mixed), Str("hi"), Real(7)));
    ASSERT_EQ(Value_Kind(&answer), VALUE_STRING);
    // The text counts as its weighted byte sum, 104 + 2 * 105 = 314 for "hi". Then 314 * 3 + 7 =
    // 949, and the probe answers that checksum as the text "949".
    EXPECT_EQ(std::string(Value_GetCString(&answer)), ProbeText(ProbeChecksum({{true, 0, "hi"}, {false, 7, nullptr}})));
    Value_Release(&answer);
    // The ".dll" spelling is looked up as the probe library. reals8_1 takes eight numbers and
    // answers a number.
    const double eight = Define("external_define8", Args(Str("extension_probe.dll"), Str("reals8_1"), Real(0)));
    ASSERT_GE(eight, 0);
    std::vector<ProbeArgument> expected;
    ArgList args = Args(Real(eight));
    // The eight arguments 0, 0.5, up to 3.5, all differ, so any reordering changes the checksum.
    for (int i = 0; i < 8; ++i) {
        args.Adopt(Real(i * 0.5));
        expected.push_back({false, i * 0.5, nullptr});
    }
    EXPECT_EQ(calls->Number("external_call8", std::move(args)), ProbeChecksum(expected));
    // The counted call with another count than defined answers 0.
    EXPECT_EQ(calls->Number("external_call", Args(Real(eight), Real(1))), 0);
    // Negative ids: -1 from the counted call, 0 from the fixed ones.
    EXPECT_EQ(calls->Number("external_call", Args(Real(-3))), -1);
    EXPECT_EQ(calls->Number("external_call0", Args(Real(-3))), 0);
    // More than 16 arguments are refused before anything is copied.
    ArgList many = Args(Real(eight));
    // The id plus 20 numbers goes past the 16-argument limit.
    for (int i = 0; i < 20; ++i)
        many.Adopt(Real(i));
    EXPECT_EQ(calls->Number("external_call", std::move(many)), 0);
    // The refusal is written to the main console together with the count it was given.
    EXPECT_NE(std::string(main_.Text()).find("external_call :: 20 arguments"), std::string::npos);
    // Freed: the definitions stay and answer 0.
    calls->Call("external_free", Args(Str("libextension_probe.so")));
    // After external_free the id is still defined, but the call answers 0.
    EXPECT_EQ(calls->Number("external_call2", Args(Real(mixed), Str("hi"), Real(7))), 0);
}

// The same calls through an outside caller: Python's ctypes, printing the
// exact values.
TEST_F(ExternalBuiltinsTest, CLibraryCallsEqualTheSameCallsMadeByCtypes)
{
    // This is set before popen, so the child Python inherits it and reads the same value as the
    // in-process getenv call.
    setenv("EXTERNAL_CALL_PROBE", "value from the environment", 1);
    FILE* python = popen(
        "python3 -c \"import ctypes\n"
        "m = ctypes.CDLL('libm.so.6'); c = ctypes.CDLL('libc.so.6')\n"
        "for f in (m.cos, m.pow, m.hypot): f.restype = ctypes.c_double\n"
        "c.getenv.restype = ctypes.c_char_p\n"
        "d = ctypes.c_double\n"
        "print(repr(m.cos(d(0.7))), repr(m.pow(d(1.5), d(-2.25))), repr(m.hypot(d(3.1), d(4.7))))\n"
        "print(c.getenv(b'EXTERNAL_CALL_PROBE').decode())\"",
        "r");
    ASSERT_NE(python, nullptr);
    char line[512] = {};
    // The first line holds the three reprs, the second the getenv text with the newline that fgets
    // keeps. A missing line leaves an empty string, so the parse below fails instead of reading
    // stale bytes.
    std::string numbers = fgets(line, sizeof line, python) != nullptr ? line : "";
    std::string text = fgets(line, sizeof line, python) != nullptr ? line : "";
    // A missing or failing python3 fails the test here rather than skipping it.
    ASSERT_EQ(pclose(python), 0);
    // cos and pow use the fixed one- and two-argument forms, and hypot uses the counted form with
    // a count of 2, so each form calls into libm.
    const double cosId = Define("external_define1", Args(Str("libm.so.6"), Str("cos"), Real(0), Real(0)));
    const double powId = Define("external_define2", Args(Str("libm.so.6"), Str("pow"), Real(0), Real(0), Real(0)));
    const double hypotId =
        Define("external_define", Args(Str("libm.so.6"), Str("hypot"), Real(0), Real(0), Real(2), Real(0), Real(0)));
    // getenv is declared with kinds 1 and 1: it takes text and answers text.
    const double getenvId = Define("external_define1", Args(Str("libc.so.6"), Str("getenv"), Real(1), Real(1)));
    // %.17g prints enough digits to read back the same double. Comparing parsed doubles rather
    // than text avoids differences between this spelling and Python's shortest repr.
    char ours[512];
    snprintf(ours, sizeof ours, "%.17g %.17g %.17g\n", calls->Number("external_call1", Args(Real(cosId), Real(0.7))),
             calls->Number("external_call2", Args(Real(powId), Real(1.5), Real(-2.25))),
             calls->Number("external_call", Args(Real(hypotId), Real(3.1), Real(4.7))));
    // Python's repr is the shortest text that reads back the same double.
    double a[3], b[3];
    ASSERT_EQ(sscanf(numbers.c_str(), "%lf %lf %lf", &a[0], &a[1], &a[2]), 3) << numbers;
    ASSERT_EQ(sscanf(ours, "%lf %lf %lf", &b[0], &b[1], &b[2]), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], b[i]) << numbers << ours;
    RValue env = calls->Call("external_call1", Args(Real(getenvId), Str("EXTERNAL_CALL_PROBE")));
    // fgets kept the newline on Python's line, so one is appended here before comparing.
    EXPECT_EQ(std::string(Value_GetCString(&env)) + "\n", text);
    Value_Release(&env);
    // TearDown frees only the probe library, so the two C libraries loaded by this test are freed
    // here.
    DLL_Free("libm.so.6");
    DLL_Free("libc.so.6");
    unsetenv("EXTERNAL_CALL_PROBE");
}

TEST_F(ExternalBuiltinsTest, ExtensionOptionsComeFromTheOptionsIni)
{
    char path[] = "/tmp/extension-options-XXXXXX";
    // mkstemp creates a file with a unique name. The descriptor is closed at once and the file is
    // rewritten through ofstream.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << "[MyExtension]\nkey=the value\n";
    // The options are loaded before any extension_get_string call below. The test stops here if
    // loading answers null.
    ASSERT_NE(IniFile_LoadOptions(path, false), nullptr);
    RValue value = calls->Call("extension_get_string", Args(Str("MyExtension"), Str("key")));
    EXPECT_STREQ(Value_GetCString(&value), "the value");
    Value_Release(&value);
    value = calls->Call("extension_get_string", Args(Str("MyExtension"), Str("missing")));
    EXPECT_STREQ(Value_GetCString(&value), "<none>");
    Value_Release(&value);
    value = calls->Call("extension_get_string", Args(Str("Other"), Str("key")));
    EXPECT_TRUE(calls->OnlyReport("extension_get_string() - Extension not found, extension name not listed with options", false));
    EXPECT_STREQ(Value_GetCString(&value), "");
    Value_Release(&value);
    // Only one argument is passed, so the report about needing two parameters is expected.
    value = calls->Call("extension_get_string", Args(Str("MyExtension")));
    EXPECT_TRUE(calls->OnlyReport("extension_get_string() - should be passed two parameters", false));
    Value_Release(&value);
    // The loaded options are freed before their file is removed.
    IniFile_FreeOptions();
    remove(path);
}

}  // namespace
