// The room, alarm and timeline actions by name in the real runner: the
// questions about the room order (the first of two rooms), alarms set
// plain and relative (an alarm that is off starts from the given steps),
// and the timeline record with its running and looping flags, whose
// relative forms count a missing record as -1.

#include "functions/ActionRunner.h"

namespace action_room_runner {

using namespace action_runner;

TEST(ActionRoomRunner, RoomQuestionsAlarmsAndTimelines)
{
    const std::string timeline = Show("timeline_index") + Show("timeline_position") + Show("timeline_running") +
                                 Show("timeline_loop");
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
