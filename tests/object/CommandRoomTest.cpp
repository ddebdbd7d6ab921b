/*
 * Tests the room, game-restart, game-end, sprite and screen-save commands against a fixture game
 * with rooms 2, 4, 5 and 7 and room order 4, 2, 7. SetUp loads that game, adds three box sprites,
 * installs a code link whose two compiled game-end functions log what they ran into g_ran, and
 * makes a global object with id 7 current. Each test sets the run globals it reads, calls a
 * command and checks the pending room change code, the fatal flag and the last error text.
 * TearDown resets those globals so later tests start from known values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/MainState.h"
#include "runner/core/StackTrace.h"
#include "runner/object/CodeIndexList.h"
#include "runner/data/GameHeader.h"
#include "runner/room/CommandRoom.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"
#include "runner/run/RoomSwitch.h"
#include "tests/object/SpriteTableSupport.h"
#include "tests/room/RoomTestSupport.h"

namespace {

// The game-end code: entries 0 and 1 of the code link, as the data file's
// list gives them.
std::vector<std::string> g_ran;
// Captures Command_GameEnding as seen inside the first end code, so the test can tell the flag was
// set while the code ran and cleared afterwards.
bool g_endingSeen = false;
void kwl_Script_GameEndFirst(CInstance* self, CInstance* other)
{
    // Logs self's id only when self and other are the same instance, else -1; the expected "first
    // 7" therefore shows both were the global object.
    g_ran.push_back("first " + std::to_string(self == other ? self->id : -1));
    g_endingSeen = Command_GameEnding;
}
void kwl_Script_GameEndSecond(CInstance* self, CInstance*) { g_ran.push_back("second " + std::to_string(self->id)); }

// Installed as the code link's function table in SetUp; the names and order follow desc.code in
// Game(), entries 0 and 1.
const CompiledFunctionPair kPairs[] = {
    {"kwl_Script_GameEndFirst", kwl_Script_GameEndFirst},
    {"kwl_Script_GameEndSecond", kwl_Script_GameEndSecond},
};


// The game of the fixture: rooms 2, 4, 5 and 7 (every other index names no
// room), the room order 4, 2, 7 (room 5 is not in it), the game-end list
// of both code entries, and three sprites.
datafile::DataFileDesc Game()
{
    datafile::DataFileDesc desc;
    desc.code = {{.name = "kwl_Script_GameEndFirst"}, {.name = "kwl_Script_GameEndSecond"}};
    desc.gameEndScripts = {0, 1};
    // Eight slots make 7 the last valid index, so Command_RoomGoto(9) lands beyond the table.
    desc.rooms.resize(8);
    for (int32_t index : {2, 4, 5, 7})
        desc.rooms[size_t(index)] = datafile::RoomDesc{.name = "r" + std::to_string(index)};
    // From 4 the next room is 2, from 2 it is 7, and from 7 the previous is 2, as the first test
    // expects.
    desc.header.roomOrder = {4, 2, 7};
    return desc;
}

class CommandRoomTest : public room_test::RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        ASSERT_TRUE(Load(Game())) << Wad_LoadError();
        // Sprite indices 0 to 2 exist, so setting sprite 3 is rejected.
        for (int i = 0; i < 3; ++i)
            sprites.AddBox(8, 8);
        link.codeCount = static_cast<int32_t>(std::size(kPairs));
        link.functions = kPairs;
        link.stackTraceHead = &StackTraceFrame_Head;
        CodeLink_Current = &link;


        global = new CInstance(0, 0, 7, -1, false);
        Variable_SetGlobalObject(global);
        // Starts in room 2 with no pending change and persistence set, so each command's effect on
        // both is visible.
        Run_CurrentRoomIndex = 2;
        Run_RoomChangeCode = -1;
        Run_PendingPersistence = true;
        g_ran.clear();
        g_endingSeen = false;
        GameHeader.newObjectModel = true;
    }

    void TearDown() override
    {
        Variable_SetGlobalObject(nullptr);
        delete global;
        sprites.Clear();
        Run_CurrentRoomIndex = -1;
        Run_RoomChangeCode = -1;
        Run_PendingPersistence = false;
        GameHeader.debugByte = 0;
        Error_FatalShown = false;
        Command_GameEnding = false;
        RoomFixture::TearDown();
    }

    // Returns an empty string when no error text exists, so callers can use find() without a null
    // check.
    static std::string LastError() { return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : ""; }

    CompiledCodeLink link{};
    CInstance* global = nullptr;
    TestSpriteTable sprites;
};

// ---- room changes ---------------------------------------------------------------------

TEST_F(CommandRoomTest, RoomChangesSetThePendingRoomFromTheRoomOrder)
{
    struct Case {
        const char* what;
        void (*command)();
        int32_t current;
        int32_t expected;
    } cases[] = {
        {"goto 5", [] { Command_RoomGoto(5); }, 2, 5},
        {"next", Command_RoomGotoNext, 4, 2},
        {"next", Command_RoomGotoNext, 2, 7},
        {"previous", Command_RoomGotoPrevious, 7, 2},
        {"restart", Command_RoomRestart, 7, 7},
    };
    // Each row resets the current room, change code and persistence, because the previous command
    // left them changed.
    for (const Case& c : cases) {
        Run_CurrentRoomIndex = c.current;
        Run_RoomChangeCode = -1;
        Run_PendingPersistence = true;
        c.command();
        EXPECT_EQ(Run_RoomChangeCode, c.expected) << c.what << " from " << c.current;
        // Every room command clears the pending persistence.
        EXPECT_FALSE(Run_PendingPersistence) << c.what;
        EXPECT_FALSE(Error_FatalShown) << c.what;
    }
}

TEST_F(CommandRoomTest, LeavingTheRoomOrderOrAMissingRoomIsFatalAndQuits)
{
    struct Case {
        void (*command)();
        int32_t current;
        const char* message;
    } cases[] = {
        {[] { Command_RoomGoto(9); }, 2, "Unexisting room number: 9"},
        {[] { Command_RoomGoto(-3); }, 2, "Unexisting room number: -3"},
        {Command_RoomGotoNext, 7, "Moving to next room after the last room."},
        {Command_RoomGotoPrevious, 4, "Moving to previous room before the first room."},
        // Room 5 is not in the order: there is no next room to go to.
        {Command_RoomGotoNext, 5, "Unexisting room number: -1"},
    };
    for (const Case& c : cases) {
        Run_CurrentRoomIndex = c.current;
        // Cleared per row, so each row's fatal flag comes from its own command.
        Error_FatalShown = false;
        c.command();
        EXPECT_TRUE(Error_FatalShown) << c.message;
        EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
        // Every failing case leaves the same change code, whichever command failed.
        EXPECT_EQ(Run_RoomChangeCode, -400) << c.message;
    }
}

// No debugger is ever connected yet, so only the pending restart shows.
TEST_F(CommandRoomTest, GameRestartIsPendingInEitherModelAndBuild)
{
    struct Case {
        bool newModel, debugBuild;
    } cases[] = {{true, false}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        GameHeader.newObjectModel = c.newModel;
        GameHeader.debugByte = c.debugBuild ? 1 : 0;
        Run_RoomChangeCode = -1;
        Command_GameRestart();
        // All three model and build combinations give the same change code.
        EXPECT_EQ(Run_RoomChangeCode, -200);
    }
}

// ---- game end -------------------------------------------------------------------------

TEST_F(CommandRoomTest, GameEndRunsTheEndCodeOnceWithTheGlobalObject)
{
    // Runs both end codes in list order with the global object as self and other, then empties
    // Wad_GameEndCode.
    Command_EndGame();
    const std::vector<std::string> expected = {"first 7", "second 7"};
    EXPECT_EQ(g_ran, expected);
    EXPECT_TRUE(g_endingSeen);
    EXPECT_FALSE(Command_GameEnding);
    EXPECT_EQ(Wad_GameEndCode.count, 0u);
    EXPECT_EQ(Run_RoomChangeCode, -100);

    // A second call runs no code, because the list is now empty, yet still sets the change code.
    Run_RoomChangeCode = -1;
    Command_EndGame();
    EXPECT_EQ(g_ran.size(), 2u);
    EXPECT_EQ(Run_RoomChangeCode, -100);
}

TEST_F(CommandRoomTest, GameEndWaitsWhileTheDebuggersRestartHoldsBreakpoints)
{
    // While breakpoints are suspended, EndGame does nothing: no code runs, the change code stays
    // -1 and both list entries remain.
    Run_BreakpointsSuspended = true;
    Command_EndGame();
    Run_BreakpointsSuspended = false;
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(Run_RoomChangeCode, -1);
    EXPECT_EQ(Wad_GameEndCode.count, 2u);

    // Once the restarted game begins, game_end ends it as usual.
    Command_EndGame();
    EXPECT_EQ(g_ran.size(), 2u);
    EXPECT_EQ(Run_RoomChangeCode, -100);
}

// ---- sprite and snapshot -----------------------------------------------------------------

TEST_F(CommandRoomTest, SetSpriteTakesOnlyExistingSprites)
{
    CInstance self(0, 0, 100001, -1, false);
    self.sprite_index = 1;
    Command_SetSprite(&self, 2);
    EXPECT_EQ(self.sprite_index, 2);
    // Sprite 3 is past the three loaded sprites: the index stays 2 and an error is recorded
    // without being fatal.
    Command_SetSprite(&self, 3);
    EXPECT_EQ(self.sprite_index, 2);
    EXPECT_NE(LastError().find("Setting instance to non-existing sprite: 3"), std::string::npos);
    EXPECT_FALSE(Error_FatalShown);
}

TEST_F(CommandRoomTest, ScreenSaveNeedsANameAndAFrame)
{
    Command_ScreenSave("shot.png");  // no application surface: nothing to grab
    EXPECT_EQ(LastError().find("Trying to save screen"), std::string::npos);
    // Empty and null names go through the same check; the test looks for the empty-name message
    // after both calls.
    Command_ScreenSave("");
    Command_ScreenSave(nullptr);
    EXPECT_NE(LastError().find("Trying to save screen to empty image file name."), std::string::npos);
}

}  // namespace
