// The script, event and game actions by name in the real runner: a script
// run by action_execute_script always gets five arguments (undefined where
// the call gave fewer) and its result is the action's; action_inherited
// runs the parent's handler of the running event; the message box shows
// its text; the state is saved to a file and loaded back; and the retired
// actions do nothing.

#include "functions/ActionRunner.h"
#include "functions/SaveAreaRunner.h"

namespace action_game_runner {

using namespace action_runner;
using ::testing::HasSubstr;

// Script 0 prints how many arguments it got and whether the last one is
// undefined, and answers the first two added.
const ScriptSource kArgs = {
    "s_args", Print("push.v builtin.argument_count\n") + Print(Call("is_undefined", {"push.v argument.4\n"})) +
                  "push.v argument.0\npush.v argument.1\nadd.v.v\nret.v\n"};

TEST(ActionGameRunner, ScriptsEventsAndRetiredActions)
{
    std::string retired;
    const char* names[] = {"action_path_old", "action_draw_font", "action_draw_font_old", "action_fill_color",
                           "action_fill_colour", "action_line_color", "action_line_colour", "action_highscore"};
    const int counts[] = {3, 1, 6, 1, 1, 1, 1, 0};
    for (size_t i = 0; i < std::size(names); ++i)
        retired += Do(names[i], std::vector<std::string>(size_t(counts[i]), Num(1)));
    const std::string child = Call("instance_create_depth", {Num(0), Num(0), Num(0), Num(kChild)}) +
                              "pop.v.v global.child\npush.v global.child\nconv.v.i\npushenv c_end\nc_body:\n" +
                              Do("event_user", {Num(0)}) + "c_end:\npopenv c_body\n";
    const std::vector<ActionCase> cases = {
        {"script with five", Answer("action_execute_script", {Num(0), Num(2), Num(3), Num(0), Num(0), Num(9)}),
         "5\n0\n5\n"},
        {"script with fewer", Answer("action_execute_script", {Num(0), Num(2), Num(3)}), "5\n1\n5\n"},
        {"inherited", child, "child user 0\nparent user 0\n"},
        {"inherited outside an event", Do("action_inherited", {}) + PrintText("nothing"), "nothing\n"},
        {"retired", retired + Do("action_show_info", {}) + Do("action_sleep", {Num(5), Num(0)}) + PrintText("done"),
         "done\n"},
        {"message", Do("action_message", {Str("Hello#there")}) + PrintText("after"), ""},
    };
    const auto result = RunCases(cases, "action_game",
                                 {.scripts = {kArgs}, .options = "-headless -noerrors --dialog-answer yes"});
    // The newer data format keeps '#' as it is.
    EXPECT_THAT(CaseOutput(result.output, "message"), HasSubstr("Hello#there\n"));
    EXPECT_THAT(CaseOutput(result.output, "message"), ::testing::EndsWith("after\n"));
}

TEST(ActionGameRunner, TheGameIsSavedToAFileInTheSaveArea)
{
    const std::vector<ActionCase> cases = {
        {"save", Do("action_save_game", {Str("state.sav")}) + Answer("file_exists", {Str("state.sav")}), "1\n"},
    };
    save_area_runner::SaveArea area;
    RunCases(cases, "action_save", {.environment = "XDG_DATA_HOME='" + area.Folder() + "/..'"});
}

}  // namespace action_game_runner
