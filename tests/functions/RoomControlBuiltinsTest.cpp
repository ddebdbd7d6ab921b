// The room and game-control built-ins over a loaded room order: the
// neighbour queries, the pending room code and its fatal reports, the
// exit code of game_end, the retired transition functions and sleep.

#include <gtest/gtest.h>

#include <memory>

#include "functions/BuiltinCalls.h"
#include "room/RoomTestSupport.h"
#include "runner/functions/GameGroup.h"
#include "runner/functions/RoomControlBuiltins.h"
#include "runner/room/CommandRoom.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"

namespace {

// Rooms 2, 4, 5 and 7 (other indexes name no room); the order 4, 2, 7.
datafile::DataFileDesc Rooms()
{
    // The room list has eight slots but only 2, 4, 5 and 7 get a room; 0, 1, 3 and 6 stay without
    // one.
    datafile::DataFileDesc desc;
    desc.rooms.resize(8);
    for (int32_t index : {2, 4, 5, 7})
        desc.rooms[size_t(index)] = datafile::RoomDesc{.name = "r" + std::to_string(index)};
    // Room 5 exists but lies outside the order, and 4 is first and 7 last, which the neighbour and
    // change cases rely on.
    desc.header.roomOrder = {4, 2, 7};
    return desc;
}

class RoomControlBuiltins : public room_test::RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        ASSERT_TRUE(Load(Rooms())) << Wad_LoadError();
        // Only the game group is registered, so every name the tests call must come from it.
        calls = std::make_unique<BuiltinCalls>(Function_Game_Register);
        // Each test starts in room 2, the middle of the order 4, 2, 7.
        Run_CurrentRoomIndex = 2;
        Run_RoomChangeCode = ROOM_CHANGE_NONE;
    }
    void TearDown() override
    {
        // Every global a test may change is reset here, so no test leaks a pending change, exit
        // code or ending flag into the next.
        calls.reset();
        Run_CurrentRoomIndex = -1;
        Run_RoomChangeCode = ROOM_CHANGE_NONE;
        Run_TransitionKind = 0;
        Run_ExitCode = 0;
        Command_GameEnding = false;
        RoomFixture::TearDown();
    }

    std::unique_ptr<BuiltinCalls> calls;
};

TEST_F(RoomControlBuiltins, NeighboursInTheRoomOrderOrMinusOne)
{
    struct Case {
        const char* name;
        double room, expected;
    } cases[] = {
        {"room_next", 4, 2},      {"room_next", 2, 7},     {"room_next", 7, -1},  {"room_next", 3, -1},
        {"room_previous", 7, 2},  {"room_previous", 4, -1}, {"room_previous", 99, -1}, {"room_next", -1, -1},
    };
    // Room 3 is not a room, 99 is past the list and -1 is no index; each gives -1, as do the ends
    // of the order (after 7, before 4).
    for (const Case& c : cases)
        EXPECT_EQ(calls->Number(c.name, {c.room}), c.expected) << c.name << "(" << c.room << ")";
    EXPECT_TRUE(calls->reports.empty());
}

TEST_F(RoomControlBuiltins, RoomChangesSetThePendingCodeAndForgetTheTransition)
{
    Run_TransitionKind = 5;
    // room_goto(7) leaves 7 as the pending code and clears the transition kind set just before.
    RValue r = calls->Call("room_goto", Args(Real(7)));
    EXPECT_EQ(Run_RoomChangeCode, 7);
    EXPECT_EQ(Run_TransitionKind, 0);
    Run_TransitionKind = 5;
    Run_CurrentRoomIndex = 2;
    // From room 2 the next room in the order is 7, so the pending code becomes 7.
    r = calls->Call("room_goto_next");
    Value_Release(&r);
    EXPECT_EQ(Run_RoomChangeCode, 7);
    EXPECT_EQ(Run_TransitionKind, 0);
    // room_restart makes the current room, 2, the pending code.
    r = calls->Call("room_restart");
    Value_Release(&r);
    EXPECT_EQ(Run_RoomChangeCode, 2);
    // Missing rooms and the ends of the order are fatal and quit.
    r = calls->Call("room_goto", Args(Real(3)));
    EXPECT_TRUE(calls->OnlyReport("Unexisting room number: 3", true));
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_QUIT);
    Run_CurrentRoomIndex = 7;
    r = calls->Call("room_goto_next");
    EXPECT_TRUE(calls->OnlyReport("Moving to next room after the last room.", true));
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_QUIT);
    // Room 4 is first in the order, so there is no previous room.
    Run_CurrentRoomIndex = 4;
    r = calls->Call("room_goto_previous");
    EXPECT_TRUE(calls->OnlyReport("Moving to previous room before the first room.", true));
    r = calls->Call("game_restart");
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_RESTART_GAME);
}

TEST_F(RoomControlBuiltins, GameEndKeepsItsExitCode)
{
    RValue r = calls->Call("game_end", Args(Real(3)));
    EXPECT_EQ(Run_ExitCode, 3);
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_END_GAME);
    // While the end code runs, a call only records its code.
    Run_RoomChangeCode = ROOM_CHANGE_NONE;
    Command_GameEnding = true;
    r = calls->Call("game_end", Args(Real(9)));
    EXPECT_EQ(Run_ExitCode, 9);
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_NONE);
    // Without an argument the code stays.
    Command_GameEnding = false;
    // Game_End is called directly with a count of 0, so no argument is read and the exit code from
    // the last call stays.
    RValue none[1];
    Game_End(0, none);
    EXPECT_EQ(Run_ExitCode, 9);
    EXPECT_EQ(Run_RoomChangeCode, ROOM_CHANGE_END_GAME);
}

TEST_F(RoomControlBuiltins, RetiredTransitionsAndSleep)
{
    EXPECT_EQ(calls->Number("transition_define", {1, 2}), -1);
    EXPECT_EQ(calls->Number("transition_exists", {4}), -1);
    // The wait in microseconds: 64-bit before the cap, nothing for negatives.
    struct Case {
        int32_t ms;
        int64_t us;
    } cases[] = {{0, 0}, {-5, 0}, {INT32_MIN, 0}, {2, 2000}, {5000, 3000000}, {2147484, 3000000}, {INT32_MAX, 3000000}};
    for (const Case& c : cases)
        EXPECT_EQ(Game_SleepMicroseconds(c.ms), c.us) << c.ms;
    // sleep accepts a negative wait and returns undefined.
    RValue r = calls->Call("sleep", {-1000.0});
    EXPECT_EQ(Value_Kind(&r), VALUE_UNDEFINED);
}

}  // namespace
