// The engine maker's group: language and region from the locale, the GUI
// size fallbacks, virtual keys, pointer devices, the pause pulse, the
// machine identifier, and the stubs for other platforms (silent -1, or one
// line naming the platform).

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "functions/BuiltinCalls.h"
#include "run/InputTestSupport.h"
#include "runner/core/Console.h"
#include "runner/support/MachineId.h"
#include "runner/functions/VexaFunctions.h"
#include "runner/graphics/GuiView.h"
#include "runner/run/VirtualKeys.h"
#include "runner/support/DataStructures.h"
#include "runner/support/DSMap.h"
#include "tests/common/CollectingConsole.h"

namespace {

class Vexa : public ::testing::Test {
protected:
    // MainConsole is swapped for `main` so that printed lines collect in main.lines. The input,
    // virtual-key and GUI-size state is reset before each test and again after it.
    void SetUp() override
    {
        ResetInputAndWindow();
        IO_ResetVirtualKeys();
        Graphics_ResetGUISize();
        m_savedMain = MainConsole;
        MainConsole = &main;
        // The push functions are set up before Function_Vexa_Register runs inside the BuiltinCalls
        // constructor.
        calls = std::make_unique<BuiltinCalls>([] {
            InitPushFunctions();
            Function_Vexa_Register();
        });
    }
    void TearDown() override
    {
        // `calls` is destroyed while `main` is still the console, and only then is the saved
        // console put back.
        calls.reset();
        MainConsole = m_savedMain;
        IO_ResetVirtualKeys();
        Graphics_ResetGUISize();
        Ds_FreeAll();
        ResetInputAndWindow();
    }

    std::string TextOf(const char* name, ArgList args = {})
    {
        RValue result = calls->Call(name, std::move(args));
        // A result that is not a string turns into "<not a string>", so a wrong kind fails the
        // comparison instead of reading a null text.
        std::string text = Value_Kind(&result) == VALUE_STRING ? Value_GetCString(&result) : "<not a string>";
        Value_Release(&result);
        return text;
    }

    CollectingConsole main;
    std::unique_ptr<BuiltinCalls> calls;

private:
    tagIConsole* m_savedMain = nullptr;
};

TEST(VexaLocale, LanguageAndRegionCodes)
{
    struct Case {
        const char* locale;
        const char* language;
        const char* region;
    };
    // The language comes before '_' and the region after it, up to '.' or '@'. C, C.UTF-8, POSIX
    // and an empty locale give "en" with no region. hsb gives "dsb", and an unknown language gives
    // "--" but keeps its region.
    const Case cases[] = {
        {"fr_FR.UTF-8", "fr", "FR"}, {"pt_BR.UTF-8", "pt", "BR"}, {"zh_TW.UTF-8", "zh", "TW"},
        {"da_DK", "da", "DK"},       {"C", "en", ""},             {"C.UTF-8", "en", ""},
        {"", "en", ""},              {"POSIX", "en", ""},         {"hsb_DE", "dsb", "DE"},
        {"xx_YY", "--", "YY"},       {"de_AT@euro", "de", "AT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OS_LanguageCodeFor(c.locale), c.language) << c.locale;
        EXPECT_EQ(OS_RegionCodeFor(c.locale), c.region) << c.locale;
    }
}

TEST_F(Vexa, LanguageFollowsTheEnvironmentInItsOrder)
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::string> saved;
    for (const char* name : names)
        saved.push_back(std::getenv(name) != nullptr ? std::getenv(name) : std::string("\x01"));
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(TextOf("os_get_language"), "pt");
    EXPECT_EQ(TextOf("os_get_region"), "BR");
    // The first variable set, in the order LC_ALL, LC_MESSAGES, LANG, decides the language.
    // LC_MESSAGES now overrides LANG, and LC_ALL=C overrides both.
    setenv("LC_MESSAGES", "da_DK.UTF-8", 1);
    EXPECT_EQ(TextOf("os_get_language"), "da");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(TextOf("os_get_language"), "en");
    EXPECT_EQ(TextOf("os_get_region"), "");
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == "\x01")
            unsetenv(names[i]);
        else
            setenv(names[i], saved[i].c_str(), 1);
    }
}

TEST_F(Vexa, GuiSizeFallsBackToTheBackBuffer)
{
    GameWindow.clientWidth = 640;
    GameWindow.clientHeight = 480;
    EXPECT_EQ(calls->Number("display_get_gui_width"), 640.0);
    // The negative width is not kept, so the width falls back to the 640 client width while the
    // height of 100 is kept. The setter answers 0.
    EXPECT_EQ(calls->Number("display_set_gui_size", {-5, 100}), 0.0);
    EXPECT_EQ(calls->Number("display_get_gui_width"), 640.0);
    EXPECT_EQ(calls->Number("display_get_gui_height"), 100.0);
    // Maximise sets the width to -1, the x scale to 1 and the y offset to 2147483648.0. With
    // arguments (2, 3, 10) it takes the y scale from the second and the x offset from the third,
    // and the y offset keeps that value.
    calls->Call("display_set_gui_maximise");
    EXPECT_EQ(GUI.width, -1);
    EXPECT_EQ(GUI.xscale, 1.0f);
    EXPECT_EQ(GUI.yoffset, 2147483648.0);
    EXPECT_TRUE(GUI.maximise);
    calls->Call("display_set_gui_maximize", {2, 3, 10});
    EXPECT_EQ(GUI.yscale, 3.0f);
    EXPECT_EQ(GUI.xoffset, 10.0);
    EXPECT_EQ(GUI.yoffset, 2147483648.0);
    RValue position = calls->Call("application_get_position");
    ASSERT_EQ(Value_Kind(&position), VALUE_ARRAY);
    ASSERT_EQ(position.pArray->rows[0].length, 4);
    // The position array holds four entries, and entries 2 and 3 are the client width and height
    // set above.
    EXPECT_EQ(position.pArray->rows[0].items[2].val, 640.0);
    EXPECT_EQ(position.pArray->rows[0].items[3].val, 480.0);
    Value_Release(&position);
}

TEST_F(Vexa, VirtualKeysHandOutHandlesAndRefuseBadOnes)
{
    // Handles are 1-based, so handle 2 is IO_VirtualKeys[1]. Its right edge is x + width = 5 + 10
    // = 15.
    EXPECT_EQ(calls->Number("virtual_key_add", {0, 0, 10, 10, 65}), 1.0);
    EXPECT_EQ(calls->Number("Vexa_AddVirtualKey", {5, 5, 10, 10, 66}), 2.0);
    EXPECT_EQ(IO_VirtualKeys[1].right, 15);
    EXPECT_EQ(IO_VirtualKeys[1].flags, VIRTUAL_KEY_IN_USE);
    calls->Call("virtual_key_show", {2});
    EXPECT_EQ(IO_VirtualKeys[1].flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    // Handle 0 and handle 129 are both refused with the same report.
    calls->Call("virtual_key_show", {0});
    EXPECT_TRUE(calls->OnlyReport("Illegal virtual key handle", false));
    calls->Call("virtual_key_hide", {129});
    EXPECT_TRUE(calls->OnlyReport("Illegal virtual key handle", false));
    // Two keys already exist, so this loop fills the remaining VIRTUAL_KEY_COUNT - 2 slots. The
    // next add then answers -1, and deleting handle 1 makes the next add answer 1 again.
    for (int i = 2; i < VIRTUAL_KEY_COUNT; ++i)
        calls->Call("virtual_key_add", {0, 0, 1, 1, 1});
    EXPECT_EQ(calls->Number("virtual_key_add", {0, 0, 1, 1, 1}), -1.0);
    calls->Call("virtual_key_delete", {1});
    EXPECT_EQ(calls->Number("virtual_key_add", {0, 0, 1, 1, 1}), 1.0);
}

TEST_F(Vexa, PointerDevicesOutsideTheTable)
{
    // Device indexes 10 and -1 read 0, and the GUI conversion gives undefined rather than a
    // number.
    EXPECT_EQ(calls->Number("device_mouse_raw_x", {10}), 0.0);
    EXPECT_EQ(calls->Number("device_mouse_raw_y", {-1}), 0.0);
    RValue gui = calls->Call("device_mouse_x_to_gui", {10});
    EXPECT_EQ(Value_Kind(&gui), VALUE_UNDEFINED);
    EXPECT_EQ(calls->Number("device_get_tilt_x"), 0.0);
}

TEST_F(Vexa, PausedForExactlyOneStep)
{
    EXPECT_EQ(calls->Number("os_is_paused"), 0.0);
    // Registering the event has no effect until the next update. That update sets paused, and the
    // following update clears it again.
    Pause_RegisterEvent();
    Pause_UpdateEvent();
    EXPECT_EQ(calls->Number("os_is_paused"), 1.0);
    EXPECT_EQ(calls->Number("Vexa_OSPauseEvent"), 1.0);
    Pause_UpdateEvent();
    EXPECT_EQ(calls->Number("os_is_paused"), 0.0);
}

TEST_F(Vexa, FixedAnswersAndOtherPlatformsStubs)
{
    EXPECT_EQ(TextOf("extension_stubfunc_string"), "");
    EXPECT_EQ(TextOf("vxg_player_launch_args"), "");
    EXPECT_EQ(calls->Number("vxg_player_restarted"), 0.0);
    EXPECT_EQ(calls->Number("code_is_compiled"), 1.0);
    EXPECT_EQ(calls->Number("Vexa_GetDevice"), -1.0);
    // These names take the silent path: each answers -1 and nothing is printed, so main.lines
    // stays empty.
    for (const char* name : {"xboxone_get_user_count", "switch_accounts_get_nickname", "video_open",
                             "push_get_application_badge_number", "switch_controller_get_default joycon_assignment"})
        EXPECT_EQ(calls->Number(name, {1, 2, 3}), -1.0) << name;
    EXPECT_TRUE(main.lines.empty());

    struct Case {
        const char* name;
        ArgList args;
        const char* line;
    };
    std::vector<Case> cases;
    // Each of these prints exactly one line to the console and answers 0.
    cases.push_back({"win8_share_url", Args(Text("a"), Text("b"), Text("c")), "Windows8 functionality not supported\n"});
    cases.push_back({"uwp_appbar_enable", Args(Real(1)), "Windows UWP functionality not supported\n"});
    cases.push_back({"winphone_tile_title", Args(Real(1)), "incorrect arguments to winphone_tile_title( title )\n"});
    cases.push_back({"push_local_notification", Args(Real(1), Real(2), Real(3), Real(4)),
                     "Push notification functionality not supported on this platform\n"});
    for (Case& c : cases) {
        main.lines.clear();
        EXPECT_EQ(calls->Number(c.name, std::move(c.args)), 0.0) << c.name;
        EXPECT_EQ(main.lines, std::vector<std::string>{c.line}) << c.name;
    }
    main.lines.clear();
    // With no arguments the call raises an argument-count report and also prints one line.
    calls->Call("winphone_tile_cycle_images");
    EXPECT_TRUE(calls->OnlyReport("Illegal argument count", false));
    EXPECT_EQ(main.lines.size(), 1u);
}

// The leaderboard and achievement buttons end in these on the desktop: a
// press must neither report an error nor answer anything.
TEST_F(Vexa, ShowingLeaderboardsOrAchievementsDoesNothing)
{
    for (const char* name : {"achievement_show_leaderboards", "achievement_show_achievements"}) {
        RValue result = calls->Call(name);
        EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED) << name;
        Value_Release(&result);
        EXPECT_TRUE(calls->reports.empty()) << name << ": " << (calls->reports.empty() ? "" : calls->reports[0].text);
        calls->reports.clear();
    }
    EXPECT_TRUE(main.lines.empty());
}

TEST(VexaMachineId, IsADigestOfTheIdAndTheSaveFolderNeverTheRawId)
{
    // These are the standard SHA-1 digests of "abc", of the empty text and of 1000 'a's.
    EXPECT_EQ(MachineId_Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(MachineId_Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(MachineId_Sha1Hex(std::string(1000, 'a')), "291e9a6c66994949b57ba5e650361e98fc36b1ba");
    std::ifstream file("/etc/machine-id");
    std::string raw;
    const std::string udid = Device_GetMachineGuid();
    // Without a readable, non-empty /etc/machine-id the identifier is "NOT SUPPORTED". Otherwise
    // it is 40 characters long and does not contain the raw id.
    if (!file || !std::getline(file, raw) || raw.empty()) {
        EXPECT_EQ(udid, "NOT SUPPORTED");
        return;
    }
    EXPECT_EQ(udid.size(), 40u);
    EXPECT_EQ(udid.find(raw), std::string::npos);
}

TEST_F(Vexa, InfoMapHoldsTheAdapterEntriesAndTheIdentifier)
{
    // os_get_info answers the index of a ds_map holding 11 entries, and its "udid" entry must
    // equal Device_GetMachineGuid.
    const double id = calls->Number("os_get_info");
    CDS_Map* map = DsMap_Get(int32_t(id));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetSize(), 11);
    RValue key = Ds_TextValue("udid");
    // The key value is released right after Find, while the entry it found stays in the map.
    DsMapEntry* entry = map->Find(&key);
    Value_Release(&key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Value_GetCString(&entry->value), Device_GetMachineGuid());
}

}  // namespace
