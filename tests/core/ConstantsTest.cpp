/*
 * Exercises the runner's constant table: the builtin groups and their values, which groups the
 * object-model and steam flags add or drop, case-insensitive Code_Constant_Find against
 * case-sensitive Asset_GetIndex, the name checks in Code_Constant_Define and
 * Code_Constant_Prepare, and emptying with Code_Constant_Free. The fixture empties the table and
 * resets the game header around every test, so no entries or flags carry over from one test to the
 * next. It also swaps MainConsole for a TErrStreamConsole, so message boxes raised by bad
 * definitions become text that a test can read and compare.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Constants.h"
#include "runner/core/Value.h"
#include "runner/data/ConstantNames.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/AssetLookup.h"
#include "runner/run/CommandLine.h"

namespace {


class ConstantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Freeing first keeps builtins registered by an earlier test from showing up in this one.
        Code_Constant_Free();
        GameHeader_Reset();
        // Without a display the message box writes to the main console.
        savedMain_ = MainConsole;
        // Installs the first capture console; the empty text it returns is not needed.
        ShownMessages();
    }
    void TearDown() override
    {
        Code_Constant_Free();
        GameHeader_Reset();
        // Reset because ObjectModelAndSteamChangeTheGroups turns it on, and the registered groups
        // depend on it.
        CommandLine_Options.steam = false;
        // MainConsole is pointed back before main_ is destroyed with the fixture, so it is never
        // left holding a freed console.
        MainConsole = savedMain_;
    }

    // The message boxes shown since the last look, each ending in a line
    // break.
    std::string ShownMessages()
    {
        // A console without text reads as empty. The old console is then replaced by a fresh one,
        // so the next call returns only messages shown after this one.
        std::string text = main_ != nullptr && main_->Text() != nullptr ? main_->Text() : "";
        main_ = std::make_unique<TErrStreamConsole>();
        MainConsole = main_.get();
        return text;
    }

    std::unique_ptr<TErrStreamConsole> main_;
    tagIConsole* savedMain_ = nullptr;

    static int CountNamed(const char* name)
    {
        // Counts entries by exact, case-sensitive name over the whole table, which reveals
        // duplicate rows that Find, returning a single entry, would hide.
        int n = 0;
        for (int32_t i = 0; i < Code_Constant_Count(); ++i)
            n += std::strcmp(Code_Constant_NameAt(i), name) == 0;
        return n;
    }
};

struct LookupCase {
    const char* name;
    double expected;
};

// Rows from every kind of group: plain values, numbered families (their
// first, a middle and the last member), gaps and the oddly ordered rows.
constexpr LookupCase kBuiltinLookups[] = {
    {"self", -1}, {"noone", -4}, {"local", -7}, {"true", 1}, {"false", 0},
    {"pr_trianglefan", 6}, {"c_aqua", 16776960}, {"c_orange", 4235519}, {"c_silver", 12632256},
    {"bm_inv_dest_colour", 10}, {"bm_src_alpha_sat", 11}, {"audio_falloff_exponent_distance_clamped", 6},
    {"audio_3d", 2}, {"fa_archive", 32}, {"mb_any", -1}, {"vk_return", 13}, {"vk_f1", 112},
    {"vk_f12", 123}, {"vk_numpad9", 105}, {"vk_ralt", 165}, {"gp_face1", 32769},
    {"gp_axisrv", 32788}, {"ev_clean_up", 12}, {"ev_trigger", 11}, {"ev_global_release", 13},
    {"ev_joystick1_button8", 28}, {"ev_joystick2_down", 34}, {"ev_joystick2_button1", 36},
    {"ev_global_middle_release", 58}, {"ev_mouse_wheel_down", 61}, {"ev_no_more_health", 9},
    {"ev_user0", 10}, {"ev_user15", 25}, {"ev_close_button", 30}, {"ev_step_end", 2},
    {"ev_gui", 64}, {"ev_system_event", 75}, {"ty_string", 1}, {"dll_stdcall", 1},
    {"cr_size_nesw", -6}, {"cr_size_all", -22}, {"pt_shape_snow", 13}, {"ps_change_motion", 2},
    {"ef_snow", 11}, {"display_portrait_flipped", 3}, {"os_psp", 2}, {"os_uwp", 18},
    {"os_tvos", 20}, {"phy_joint_angle", 8}, {"phy_joint_motor_speed", 7},
    {"phy_debug_render_collision_pairs", 64}, {"matrix_world", 2}, {"ov_achievements", 5},
    {"lb_disp_time_ms", 3}, {"ugc_query_RankedByTextSearch", 11},
    {"ugc_sortorder_ForModeration", 6}, {"ugc_list_Followed", 8},
    {"ugc_match_ControllerBindings", 11}, {"timezone_utc", 1}, {"buffer_vbuffer", 4},
    {"buffer_text", 13}, {"buffer_seek_end", 2}, {"buffer_surface_copy", 0},
};

TEST_F(ConstantsTest, BuiltinsAnswerTheirValues)
{
    // Both flags are passed in as read at this call, so a test sets GameHeader and
    // CommandLine_Options before it.
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    for (const LookupCase& row : kBuiltinLookups) {
        // Every row must be present and hold a number, compared exactly with the expected double.
        const RValue* value = Code_Constant_Find(row.name);
        ASSERT_NE(value, nullptr) << row.name;
        EXPECT_EQ(Value_Kind(value), VALUE_NUMBER) << row.name;
        EXPECT_EQ(value->val, row.expected) << row.name;
    }
    // The single-precision π, widened, not the double-precision one.
    EXPECT_EQ(Code_Constant_Find("pi")->val, 3.1415927410125732);
}

TEST_F(ConstantsTest, FirstStartLeavesOutTheObjectModelGroups)
{
    // With the header just reset and steam off, none of the listed names is registered, while
    // os_psp and dll_cdecl are.
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    for (const char* name : {"ev_cleanup", "ev_gesture", "ev_pre_create", "ev_gesture_tap",
                             "ev_global_gesture_rotate_end", "tf_point", "mip_markedonly"})
        EXPECT_EQ(Code_Constant_Find(name), nullptr) << name;
    EXPECT_NE(Code_Constant_Find("os_psp"), nullptr);
    EXPECT_NE(Code_Constant_Find("dll_cdecl"), nullptr);
}

TEST_F(ConstantsTest, ObjectModelAndSteamChangeTheGroups)
{
    GameHeader.newObjectModel = true;
    CommandLine_Options.steam = true;
    // With both flags on, the added rows appear with their values and os_psp and dll_cdecl are
    // dropped.
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    const LookupCase added[] = {{"ev_cleanup", 12}, {"ev_gesture", 13}, {"ev_pre_create", 14},
                                {"ev_gesture_rotate_end", 12}, {"ev_global_gesture_tap", 64},
                                {"ev_global_gesture_rotate_end", 76}, {"tf_anisotropic", 2},
                                {"mip_markedonly", 2}};
    for (const LookupCase& row : added) {
        ASSERT_NE(Code_Constant_Find(row.name), nullptr) << row.name;
        EXPECT_EQ(Code_Constant_Find(row.name)->val, row.expected) << row.name;
    }
    EXPECT_EQ(Code_Constant_Find("os_psp"), nullptr);
    EXPECT_EQ(Code_Constant_Find("dll_cdecl"), nullptr);
    // The family after a left-out row keeps its values.
    EXPECT_EQ(Code_Constant_Find("os_ios")->val, 3);
}

TEST_F(ConstantsTest, AudioGroupIsRegisteredTwiceAndTheNewestAnswers)
{
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    // The audio rows are registered twice, so each of these names has two entries.
    EXPECT_EQ(CountNamed("audio_mono"), 2);
    EXPECT_EQ(CountNamed("audio_falloff_linear_distance"), 2);
    // A later entry of the same name, in any case, hides both.
    Code_Constant_AddReal("AUDIO_MONO", 7);
    EXPECT_EQ(Code_Constant_Find("audio_mono")->val, 7);
}

TEST_F(ConstantsTest, FindIgnoresCaseButAssetLookupDoesNot)
{
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    // Find matches names regardless of case, so "C_RED" finds c_red with 255, and an unknown name
    // gives null.
    ASSERT_NE(Code_Constant_Find("C_RED"), nullptr);
    EXPECT_EQ(Code_Constant_Find("C_RED")->val, 255);
    EXPECT_EQ(Code_Constant_Find("no_such_constant"), nullptr);

    RValue value;
    // Asset_GetIndex compares case exactly: a miss returns false and still sets the value to the
    // number -1.
    EXPECT_FALSE(Asset_GetIndex("C_RED", &value));
    EXPECT_EQ(Value_Kind(&value), VALUE_NUMBER);
    EXPECT_EQ(value.val, -1);
    EXPECT_TRUE(Asset_GetIndex("c_red", &value));
    EXPECT_EQ(value.val, 255);
}

TEST_F(ConstantsTest, AssetLookupCopiesStringConstantsWithAReference)
{
    RValue text;
    Value_InitString(&text, "hello");
    // The table keeps its own reference, so releasing the local string right after adding does not
    // lose the constant.
    Code_Constant_Add("greeting", &text);
    Value_Release(&text);

    RValue found;
    // The found value is a string carrying its own reference, which is why it still reads "hello"
    // after Code_Constant_Free and must be released here.
    ASSERT_TRUE(Asset_GetIndex("greeting", &found));
    ASSERT_EQ(Value_Kind(&found), VALUE_STRING);
    EXPECT_STREQ(Value_GetCString(&found), "hello");
    Code_Constant_Free();
    // The copy outlives the table.
    EXPECT_STREQ(Value_GetCString(&found), "hello");
    Value_Release(&found);
}

struct DefineCase {
    const char* text;
    bool valid;
    const char* name;  // the name defined, or shown in the message
};

// Surrounding spaces, tabs and line breaks are trimmed. A leading underscore or a single letter is
// allowed, while a leading digit, a hyphen or an inner space is refused. An all-blank text trims
// to an empty name.
constexpr DefineCase kDefineCases[] = {
    {"  MAX_SPEED \t\r\n", true, "MAX_SPEED"},
    {"_private1", true, "_private1"},
    {"x", true, "x"},
    {"9lives", false, "9lives"},
    {"bad-name", false, "bad-name"},
    {"two words", false, "two words"},
    {"caf\xc3\xa9", false, "caf\xc3\xa9"},
    {"   ", false, ""},
};

TEST_F(ConstantsTest, DefineTrimsAndChecksTheName)
{
    for (const DefineCase& row : kDefineCases) {
        // Clears the capture so that the text read after Define belongs to this row alone.
        ShownMessages();
        EXPECT_EQ(Code_Constant_Define(row.text), row.valid) << row.text;
        const std::string shown = ShownMessages();
        if (row.valid) {
            ASSERT_NE(Code_Constant_Find(row.name), nullptr) << row.name;
            // A valid name is defined with the value 0 and shows no message.
            EXPECT_EQ(Code_Constant_Find(row.name)->val, 0);
            EXPECT_EQ(shown, "");
        } else {
            // A refused name shows one message box naming the trimmed text, with two spaces before
            // "is not valid.".
            EXPECT_EQ(shown, std::string("Constant name ") + row.name + "  is not valid.\n") << row.text;
        }
    }
}

TEST_F(ConstantsTest, PrepareStopsAtTheFirstBadDefinition)
{
    const char* const definitions[] = {"FIRST", "2nd", "THIRD"};
    // Definitions are taken in order, and the first bad one ends the run with false: FIRST is
    // defined, "2nd" fails and THIRD is never reached.
    EXPECT_FALSE(Code_Constant_Prepare(definitions, 3));
    EXPECT_NE(Code_Constant_Find("FIRST"), nullptr);
    EXPECT_EQ(Code_Constant_Find("THIRD"), nullptr);
    // With a count of 1 only FIRST is read; it is already defined, and the call still succeeds.
    EXPECT_TRUE(Code_Constant_Prepare(definitions, 1));
}

TEST_F(ConstantsTest, FreeEmptiesAndARestartBuildsTheSameTable)
{
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    const int32_t count = Code_Constant_Count();
    // More than 400 entries show that the builtins were registered, giving a count to compare
    // after the restart.
    EXPECT_GT(count, 400);
    Code_Constant_Free();
    EXPECT_EQ(Code_Constant_Count(), 0);
    EXPECT_EQ(Code_Constant_Find("c_red"), nullptr);
    Code_Constant_RegisterBuiltins(Game_NewObjectModel(), CommandLine_Options.steam);
    // Registering again after Free rebuilds exactly as many entries, so Free leaves nothing behind
    // that a restart would double.
    EXPECT_EQ(Code_Constant_Count(), count);
}

}  // namespace
