#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/EngineHooks.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"
#include "runner/core/StackTrace.h"
#include "runner/object/CommandHooks.h"
#include "runner/object/CommandRoom.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceHooks.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"

namespace {

// The room order of the fixture: rooms 4, 2 and 7 (room 5 exists but is
// not in the order; every other index names no room).
constexpr int32_t kOrder[] = {4, 2, 7};
int32_t g_current = 2;
int32_t g_pending = -1;
bool g_persistencePending = true;

bool RoomExists(int32_t index) { return index == 2 || index == 4 || index == 5 || index == 7; }
int32_t RoomFirst() { return kOrder[0]; }
int32_t RoomLast() { return kOrder[std::size(kOrder) - 1]; }
int32_t OrderPosition(int32_t index)
{
    for (size_t i = 0; i < std::size(kOrder); ++i)
        if (kOrder[i] == index)
            return static_cast<int32_t>(i);
    return -1;
}
int32_t RoomNext(int32_t index)
{
    const int32_t at = OrderPosition(index);
    return at >= 0 && at + 1 < static_cast<int32_t>(std::size(kOrder)) ? kOrder[at + 1] : -1;
}
int32_t RoomPrevious(int32_t index)
{
    const int32_t at = OrderPosition(index);
    return at > 0 ? kOrder[at - 1] : -1;
}

// The game-end code: entries 0 and 1 of the code link, as the data file's
// list gives them.
std::vector<std::string> g_ran;
int32_t g_gameEndCount = 2;
bool g_endingSeen = false;
void kwl_Script_GameEndFirst(CInstance* self, CInstance* other)
{
    g_ran.push_back("first " + std::to_string(self == other ? self->id : -1));
    g_endingSeen = Command_GameEnding;
}
void kwl_Script_GameEndSecond(CInstance* self, CInstance*) { g_ran.push_back("second " + std::to_string(self->id)); }

const CompiledFunctionPair kPairs[] = {
    {"kwl_Script_GameEndFirst", kwl_Script_GameEndFirst},
    {"kwl_Script_GameEndSecond", kwl_Script_GameEndSecond},
};

std::vector<std::string> g_debugMessages;
bool g_newObjectModel = true;
bool g_debugBuild = false;
bool g_suspended = false;

// The screen: 2 x 1 pixels, blue first.
std::vector<uint8_t> g_written;
std::string g_writtenName;
int32_t g_sprites = 3;

class CommandRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.codeCount = static_cast<int32_t>(std::size(kPairs));
        link.functions = kPairs;
        link.stackTraceHead = &StackTraceFrame_Head;
        CodeLink_Current = &link;

        CommandHooks.Room_Exists = RoomExists;
        CommandHooks.Room_First = RoomFirst;
        CommandHooks.Room_Last = RoomLast;
        CommandHooks.Room_Next = RoomNext;
        CommandHooks.Room_Previous = RoomPrevious;
        CommandHooks.Run_CurrentRoomIndex = [] { return g_current; };
        CommandHooks.Run_ClearPendingPersistence = [] { g_persistencePending = false; };
        CommandHooks.GameEnd_Count = [] { return g_gameEndCount; };
        CommandHooks.GameEnd_CodeIndex = [](int32_t i) { return i; };
        CommandHooks.GameEnd_MarkRun = [] { g_gameEndCount = -1; };
        CommandHooks.Game_DebugBuild = [] { return g_debugBuild; };
        CommandHooks.Debug_BreakpointsSuspended = [] { return g_suspended; };
        CommandHooks.Debug_AddEventMessage = [](int32_t kind, const char* text) {
            g_debugMessages.push_back(std::to_string(kind) + " " + text);
        };
        CommandHooks.Sprite_GetSize = [](int32_t sprite, int32_t* w, int32_t* h) {
            *w = *h = 8;
            return sprite >= 0 && sprite < g_sprites;
        };
        CommandHooks.Graphics_GrabScreen = [](int32_t* w, int32_t* h) {
            *w = 2;
            *h = 1;
            auto* pixels = static_cast<uint8_t*>(MemoryManager_Alloc(8, __FILE__, __LINE__, false));
            const uint8_t bgra[8] = {0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03, 0x80};
            std::memcpy(pixels, bgra, sizeof bgra);
            return pixels;
        };
        CommandHooks.Image_WritePNG = [](const char* name, const uint8_t* pixels, int32_t w, int32_t h) {
            g_writtenName = name;
            g_written.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
            return true;
        };
        EngineHooks.Run_SetRoomChangeCode = [](int code) { g_pending = code; };
        EngineHooks.Game_NewObjectModel = [] { return g_newObjectModel; };

        global = new CInstance(0, 0, 7, -1, false);
        Variable_SetGlobalObject(global);
        g_current = 2;
        g_pending = -1;
        g_persistencePending = true;
        g_ran.clear();
        g_gameEndCount = 2;
        g_endingSeen = false;
        g_debugMessages.clear();
        g_newObjectModel = true;
        g_debugBuild = false;
        g_suspended = false;
        g_written.clear();
        g_writtenName.clear();
    }

    void TearDown() override
    {
        Variable_SetGlobalObject(nullptr);
        delete global;
        CodeLink_Current = nullptr;
        CommandHooks_Reset();
        InstanceHooks_Reset();
        EngineHooks_Reset();
        Error_FatalShown = false;
        Command_GameEnding = false;
    }

    static std::string LastError() { return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : ""; }

    CompiledCodeLink link{};
    CInstance* global = nullptr;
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
    for (const Case& c : cases) {
        g_current = c.current;
        g_pending = -1;
        g_persistencePending = true;
        c.command();
        EXPECT_EQ(g_pending, c.expected) << c.what << " from " << c.current;
        EXPECT_FALSE(g_persistencePending) << c.what;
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
        g_current = c.current;
        Error_FatalShown = false;
        c.command();
        EXPECT_TRUE(Error_FatalShown) << c.message;
        EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
        EXPECT_EQ(g_pending, -400) << c.message;
    }
}

TEST_F(CommandRoomTest, GameRestartIsPendingAndToldToTheDebuggerOutsideDebugBuilds)
{
    struct Case {
        bool newModel, debugBuild;
        size_t messages;
    } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        g_newObjectModel = c.newModel;
        g_debugBuild = c.debugBuild;
        g_debugMessages.clear();
        Command_GameRestart();
        EXPECT_EQ(g_pending, -200);
        ASSERT_EQ(g_debugMessages.size(), c.messages);
        if (c.messages != 0) {
            EXPECT_EQ(g_debugMessages[0], "2 Game restarted");
        }
    }
}

// ---- game end -------------------------------------------------------------------------

TEST_F(CommandRoomTest, GameEndRunsTheEndCodeOnceWithTheGlobalObject)
{
    Command_EndGame();
    const std::vector<std::string> expected = {"first 7", "second 7"};
    EXPECT_EQ(g_ran, expected);
    EXPECT_TRUE(g_endingSeen);
    EXPECT_FALSE(Command_GameEnding);
    EXPECT_EQ(g_gameEndCount, -1);
    EXPECT_EQ(g_pending, -100);

    g_pending = -1;
    Command_EndGame();
    EXPECT_EQ(g_ran.size(), 2u);
    EXPECT_EQ(g_pending, -100);
}

TEST_F(CommandRoomTest, GameEndDoesNothingWhileBreakpointsAreSuspended)
{
    g_suspended = true;
    Command_EndGame();
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(g_pending, -1);
    EXPECT_EQ(g_gameEndCount, 2);
}

// ---- sprite and snapshot -----------------------------------------------------------------

TEST_F(CommandRoomTest, SetSpriteTakesOnlyExistingSprites)
{
    CInstance self(0, 0, 100001, -1, false);
    self.sprite_index = 1;
    Command_SetSprite(&self, 2);
    EXPECT_EQ(self.sprite_index, 2);
    Command_SetSprite(&self, 3);
    EXPECT_EQ(self.sprite_index, 2);
    EXPECT_NE(LastError().find("Setting instance to non-existing sprite: 3"), std::string::npos);
    EXPECT_FALSE(Error_FatalShown);
}

TEST_F(CommandRoomTest, ScreenSaveWritesRedFirstPixels)
{
    Command_ScreenSave("shot.png");
    EXPECT_EQ(g_writtenName, "shot.png");
    const std::vector<uint8_t> rgba = {0x30, 0x20, 0x10, 0xFF, 0x03, 0x02, 0x01, 0x80};
    EXPECT_EQ(g_written, rgba);

    g_written.clear();
    Command_ScreenSave("");
    Command_ScreenSave(nullptr);
    EXPECT_TRUE(g_written.empty());
    EXPECT_NE(LastError().find("Trying to save screen to empty image file name."), std::string::npos);
}

}  // namespace
