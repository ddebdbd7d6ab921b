// The score, lives and health actions by name in the real runner: setting
// plain and relative, the comparisons, the no-more-lives and
// no-more-health events (raised only when the value runs out, once), the
// caption settings and clearing the high-score table.

#include "functions/ActionRunner.h"

namespace action_score_runner {

using namespace action_runner;

// Stores a number in a built-in variable by pushing it and popping it into builtin.variable;
// SetGlobal("score", 4) yields Num(4) followed by "pop.v.v builtin.score\n".
std::string SetGlobal(const std::string& variable, double value)
{
    return Num(value) + "pop.v.v builtin." + variable + "\n";
}

// Creates an o_listener so the no-more-lives and no-more-health events have an instance whose
// event code prints; the new instance's id is dropped.
const std::string kListen = Do("instance_create_depth", {Num(0), Num(0), Num(0), Num(kListener)});

// Each case sets its own start value. The events fire only when a value falls from above zero to
// zero or below: lives from 1 to 0 prints, 0 to -1 does not, and relative 3 - 3 = 0 prints once
// while the next step to -1 adds nothing. Health 50 - 100 = -50 fires; 0 to -5 does not.
TEST(ActionScoreRunner, ScoreLivesAndHealthWithTheirEvents)
{
    // In the comparison actions the second argument picks the test. With score 8, 0 asks equal, 1
    // asks smaller (8 < 9) and 2 asks larger (8 > 7); 8 with 1 and 8 with 3 both answer 0.
    const std::vector<ActionCase> cases = {
        {"score", SetGlobal("score", 4) + Do("action_set_score", {Num(5)}) + Show("score"), "5\n"},
        {"score relative", SetGlobal("score", 4) + Relative() + Do("action_set_score", {Num(5)}) + Show("score"),
         "9\n"},
        {"if score", SetGlobal("score", 8) + Answer("action_if_score", {Num(8), Num(0)}) +
                         Answer("action_if_score", {Num(9), Num(1)}) + Answer("action_if_score", {Num(7), Num(2)}) +
                         Answer("action_if_score", {Num(8), Num(1)}) + Answer("action_if_score", {Num(8), Num(3)}),
         "1\n1\n1\n0\n0\n"},
        {"lives run out", kListen + SetGlobal("lives", 1) + Do("action_set_life", {Num(0)}) + Show("lives"),
         "no more lives\n0\n"},
        {"lives below zero again", kListen + SetGlobal("lives", 0) + Do("action_set_life", {Num(-1)}) +
                                       Show("lives"),
         "-1\n"},
        {"lives relative run out", kListen + SetGlobal("lives", 3) + Relative() + Do("action_set_life", {Num(-3)}) +
                                       Do("action_set_life", {Num(-1)}) + Show("lives"),
         "no more lives\n-1\n"},
        {"lives relative", kListen + SetGlobal("lives", 3) + Relative() + Do("action_set_life", {Num(2)}) +
                               Show("lives"),
         "5\n"},
        {"if life", SetGlobal("lives", 2) + Answer("action_if_life", {Num(2), Num(0)}) +
                        Answer("action_if_life", {Num(3), Num(1)}) + Answer("action_if_life", {Num(3), Num(2)}),
         "1\n1\n0\n"},
        {"health relative runs out", kListen + SetGlobal("health", 50) + Relative() +
                                         Do("action_set_health", {Num(-100)}) + Show("health"),
         "no more health\n-50\n"},
        {"health from zero", kListen + SetGlobal("health", 0) + Do("action_set_health", {Num(-5)}) + Show("health"),
         "-5\n"},
        {"health", kListen + SetGlobal("health", 50) + Do("action_set_health", {Num(20.5)}) + Show("health"),
         "20.50\n"},
        {"if health", SetGlobal("health", 20.5) + Answer("action_if_health", {Num(20.5), Num(0)}) +
                          Answer("action_if_health", {Num(21), Num(1)}) + Answer("action_if_health", {Num(20), Num(2)}),
         "1\n1\n1\n"},
        {"caption", Do("action_set_caption", {Num(0), Str("S:"), Num(1), Str("L:"), Num(1), Str("H:")}) +
                        Show("show_score") + Show("caption_score") + Show("show_lives") + Show("caption_lives") +
                        Show("show_health") + Show("caption_health"),
         "0\nS:\n1\nL:\n1\nH:\n"},
        {"high scores cleared", Do("highscore_add", {Str("A"), Num(5)}) + Answer("highscore_value", {Num(1)}) +
                                    Do("action_highscore_clear", {}) + Answer("highscore_value", {Num(1)}),
         "5\n0\n"},
    };
    RunCases(cases, "action_score");
}

}  // namespace action_score_runner
