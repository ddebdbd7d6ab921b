// The built game's numbering: objects, rooms and scripts sit at the indexes
// the game code uses, reserved positions are filled, and every code entry
// of the file is bound by the start-up's own link to the routine of its
// name.
#include <gtest/gtest.h>

#include <string>

#include "common/CallBuiltin.h"
#include "runner/core/Script.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "tests/game/GameTestSupport.h"

namespace {

using game_test::GameRunTest;

double IndexOf(const char* name)
{
    return BuiltinNumber("asset_get_index", {TextArg(name)});
}

struct Numbered {
    const char* name;
    int index;
};

// Objects at both ends, around every reserved gap, and those the code
// creates or tests by number.
constexpr Numbered kObjects[] = {
    {"o_DelayObj", 0},         {"o_ScreenFilter", 1},      {"o_MusicMan", 3},
    {"o_InstructionLogic", 4}, {"o_BackButton", 20},       {"o_MusicButton", 22},
    {"o_BaseTextButton", 24},  {"o_FeedbackButton", 25},   {"o_TwitterButton", 27},
    {"o_InputSystem", 42},     {"o_GlobalScoreList", 64},  {"o_Player", 67},
    {"o_CutscenePlayer", 68},  {"o_DtUpdater", 70},        {"o_GameLogic", 77},
    {"o_Platform", 93},        {"o_TouchIndicator", 113},  {"o_HitFxPool", 130},
    {"o_CameraMan", 131},      {"obj_SharedTweener", 132}, {"o_TransitionIn", 135},
    {"o_TextManager", 137},    {"o_SaveData", 138},        {"o_WhiteScreenIn", 183},
    {"o_CharacterData", 199},  {"o_AgreementGoButton", 201}, {"o_UnlockButton", 203},
    {"o_UnlockAnimation", 206}, {"o_CheckBox", 235},       {"o_GlobalVars", 243},
    {"o_HighscoreManager", 246}, {"o_PlayerPath", 262},    {"o_IntroSideGradient", 281},
};

constexpr Numbered kRooms[] = {
    {"init", 0},      {"splash", 1},       {"intro", 2},  {"title", 3},
    {"charselect", 4}, {"levelselect", 5}, {"endless", 6}, {"instructions", 7},
    {"halloffame", 8}, {"tutorial", 9},    {"wrappingtutorial", 10}, {"game", 11},
    {"ending", 12},   {"macroreward", 13}, {"temp", 15},
};

// Scripts at the edges of the tween library's two runs, around the
// reserved ones, and those handed around by number.
constexpr Numbered kScripts[] = {
    {"macros", 0},           {"__init_global", 27},        {"Ease", 28},
    {"TweenFire", 30},       {"TweenAddCallback", 73},     {"EaseLinear", 142},
    {"EaseOutCubic", 147},   {"EaseOutBounce", 171},       {"y__", 176},
    {"image_xscale__", 192}, {"TKLN_ARRAY__", 244},        {"Custom_Setters", 245},
    {"mPosY__", 264},        {"TPExt", 265},               {"TweenSystemClearAllRooms", 350},
    {"camera_shake", 351},   {"unlock_character", 457},    {"set_character_beaten_boss", 459},
    {"play_audio", 468},     {"instance_create_delayed", 472}, {"is_no_ads_enabled", 493},
    {"is_highscore_available", 497}, {"instance_create", 503}, {"for_pc", 543},
};

TEST_F(GameRunTest, ObjectsRoomsAndScriptsAnswerTheirIndexesByName)
{
    StartGame();
    for (const Numbered& o : kObjects)
        EXPECT_EQ(IndexOf(o.name), o.index) << o.name;
    for (const Numbered& r : kRooms)
        EXPECT_EQ(IndexOf(r.name), r.index) << r.name;
    for (const Numbered& s : kScripts)
        EXPECT_EQ(IndexOf(s.name), s.index) << s.name;
}

TEST_F(GameRunTest, ReservedPositionsAreFilledSoEveryListHasItsFullLength)
{
    StartGame();
    EXPECT_EQ(Object_Count, 282);
    EXPECT_EQ(Room_Count(), 16);
    // Scripts 0-543, then the tween extension's two hooks.
    EXPECT_EQ(Script_GetCount(), 546);
    for (int reserved : {21, 26, 202, 204, 205, 236, 242})
        EXPECT_TRUE(Object_Exists(reserved)) << reserved;
    for (int reserved : {458, 494, 495, 496})
        EXPECT_TRUE(Script_Exists(reserved)) << reserved;
    EXPECT_NE(Room_Get(14), nullptr);
}

TEST_F(GameRunTest, TheStartUpBindsEveryCodeEntryToTheRoutineOfItsName)
{
    StartGame();
    ASSERT_NE(CodeLink_Current, nullptr);
    const datafile::DataFileDesc desc = game_test::GameDescription();
    ASSERT_EQ(CodeLink_Current->codeCount, int32_t(desc.code.size()));
    for (int32_t i = 0; i < CodeLink_Current->codeCount; ++i)
        ASSERT_EQ(CodeLink_Current->functions[i].name, desc.code[size_t(i)].name) << i;
    // A script run by number reaches the routine bound by name.
    const CScript* script = Script_GetByIndex(503);
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->compiledEntry, nullptr);
    EXPECT_STREQ(script->compiledEntry->name, "kwl_Script_instance_create");
}

}  // namespace
