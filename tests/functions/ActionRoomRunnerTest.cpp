// The room, alarm and timeline actions by name in the real runner: the
// questions about the room order (the first of two rooms), alarms set
// plain and relative (an alarm that is off starts from the given steps),
// and the timeline record with its running and looping flags, whose
// relative forms count a missing record as -1.

#include "functions/ActionRunner.h"

namespace action_room_runner {

using namespace action_runner;

// The cases share one run and go in order, each on a fresh o_me. The relative flag is cleared
// before each case, so only cases that call Relative() add to the old value. Relative timeline
// settings without a record count from -1: position 4 gives 3 and speed 3 gives 2. After
// action_set_timeline(3, 5), relative position 4 gives 5 + 4 = 9 and relative speed 3 gives 4,
// which shows that call leaves the speed at 1.
TEST(ActionRoomRunner, RoomQuestionsAlarmsAndTimelines)
{
    // Prints the index, position, running flag and loop flag, one per line and in that order;
    // after action_set_timeline(3, 5) it reads 3, 5, 1, 0.
    const std::string timeline = Show("timeline_index") + Show("timeline_position") + Show("timeline_running") +
                                 Show("timeline_loop");
    // A relative alarm that is off becomes the given 5 steps, while one already at 5 grows by 3 to
    // 8. In action_timeline_set, a third argument of 1 leaves the timeline stopped and a fourth of
    // 1 makes it loop; 0 and 2 in those places give running and not looping.
    const std::vector<ActionCase> cases = {
        {"next and previous room", Answer("action_if_next_room", {}) + Answer("action_if_previous_room", {}),
         "1\n0\n"},
        {"alarm", Do("action_set_alarm", {Num(5), Num(0)}) + Answer("alarm_get", {Num(0)}), "5\n"},
        {"alarm relative when off", Relative() + Do("action_set_alarm", {Num(5), Num(0)}) +
                                        Answer("alarm_get", {Num(0)}),
         "5\n"},
        {"alarm relative when set", Do("action_set_alarm", {Num(5), Num(2)}) + Relative() +
                                        Do("action_set_alarm", {Num(3), Num(2)}) + Answer("alarm_get", {Num(2)}),
         "8\n"},
        {"set timeline", Do("action_set_timeline", {Num(3), Num(5)}) + timeline, "3\n5\n1\n0\n"},
        {"timeline set stopped looping", Do("action_timeline_set", {Num(3), Num(5), Num(1), Num(1)}) + timeline,
         "3\n5\n0\n1\n"},
        {"timeline set running", Do("action_timeline_set", {Num(2), Num(4), Num(0), Num(2)}) + timeline,
         "2\n4\n1\n0\n"},
        {"timeline position", Do("action_set_timeline_position", {Num(4)}) + Show("timeline_position"), "4\n"},
        {"timeline position relative without record", Relative() + Do("action_set_timeline_position", {Num(4)}) +
                                                          Show("timeline_position"),
         "3\n"},
        {"timeline position relative", Do("action_set_timeline", {Num(3), Num(5)}) + Relative() +
                                           Do("action_set_timeline_position", {Num(4)}) + Show("timeline_position"),
         "9\n"},
        {"timeline speed relative without record", Relative() + Do("action_set_timeline_speed", {Num(3)}) +
                                                       Show("timeline_speed"),
         "2\n"},
        {"timeline speed relative", Do("action_set_timeline", {Num(3), Num(5)}) + Relative() +
                                        Do("action_set_timeline_speed", {Num(3)}) + Show("timeline_speed"),
         "4\n"},
        {"timeline pause and start", Do("action_set_timeline", {Num(3), Num(5)}) + Do("action_timeline_pause", {}) +
                                         Show("timeline_running") + Do("action_timeline_start", {}) +
                                         Show("timeline_running"),
         "0\n1\n"},
        {"timeline stop", Do("action_set_timeline", {Num(3), Num(5)}) + Do("action_timeline_stop", {}) +
                              Show("timeline_position") + Show("timeline_running"),
         "0\n0\n"},
    };
    RunCases(cases, "action_room");
}

}  // namespace action_room_runner

namespace action_room_change_runner {

using namespace action_runner;

// Two rooms whose creation codes are given; the run lasts a few frames.
vm_test::RunnerResult RunRooms(const std::string& first, const std::string& second, const std::string& name)
{
    AsmGame game;
    game.AddRoom(first);
    // Room 0 takes the first creation code and r1 is built here with the second. The room order
    // {0, 1} makes r1 the room after r0 and r0 the room before r1.
    datafile::RoomDesc room;
    room.name = "r1";
    room.width = 64;
    room.height = 48;
    room.creationCode = int32_t(game.AddCode("kwl_Room_r1_Create", second));
    game.desc.rooms.push_back(room);
    game.desc.header.roomOrder = {0, 1};
    // Not headless: the offscreen video and dummy audio drivers let the windowed runner play its
    // six frames, so a room change asked for in one step has later frames to happen in.
    return vm_test::RunRunner(game.Assemble(), name, "-noerrors --frames 6",
                              "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
}

// Counts every place where what occurs in text, restarting the search one character after each
// hit; Count("in r0\nin r0\n", "in r0\n") is 2.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Each room change happens after the step that asked for it; the game's
// end stops the run at once.
TEST(ActionRoomRunner, RoomChangesAndTheGameEnd)
{
    // Printing in r1 and then ending the game leaves exactly one r1 line when the end stops the
    // run at once.
    const std::string inSecond = PrintText("in r1") + Do("action_end_game", {});
    const struct {
        const char* what;
        std::string first, second;
        // These are the least counts of each room's line, except that a secondVisits of 0 means r1
        // must never print.
        size_t firstVisits, secondVisits;
    } rows[] = {
        {"next", PrintText("in r0") + Do("action_next_room", {}), inSecond, 1, 1},
        {"another", PrintText("in r0") + Do("action_another_room", {Num(1)}), inSecond, 1, 1},
        {"previous", PrintText("in r0") + Do("action_next_room", {}),
         PrintText("in r1") + Do("action_previous_room", {}), 2, 1},
        {"current", PrintText("in r0") + Do("action_current_room", {}), inSecond, 2, 0},
        {"restart", PrintText("in r0") + Do("action_restart_game", {}), inSecond, 2, 0},
    };
    // Each row is a separate runner run, named after its what.
    for (const auto& row : rows) {
        const auto result = RunRooms(row.first, row.second, std::string("action_rooms_") + row.what);
        EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << row.what << "\n" << result.output;
        // This checks at least, not exactly: rows that return to r0, such as previous (r0, r1, r0,
        // ...) or current and restart, may print it again in later frames of the run.
        EXPECT_GE(Count(result.output, "in r0\n"), row.firstVisits) << row.what << "\n" << result.output;
        if (row.secondVisits == 0)
            EXPECT_EQ(Count(result.output, "in r1\n"), 0u) << row.what << "\n" << result.output;
        else
            EXPECT_GE(Count(result.output, "in r1\n"), row.secondVisits) << row.what << "\n" << result.output;
        // Only these two rows go to r1 once and end there, so exactly one r1 line and a zero exit
        // code show that the end stopped the run at once.
        if (std::string(row.what) == "next" || std::string(row.what) == "another") {
            EXPECT_EQ(Count(result.output, "in r1\n"), 1u) << row.what;
            EXPECT_EQ(result.exitCode, 0) << row.what;
        }
    }
}

}  // namespace action_room_change_runner
