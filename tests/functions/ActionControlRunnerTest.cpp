// The control-flow actions by name in the real runner: action_if passing
// any value through, the variable comparison with its five operators, the
// instance count, place and alignment questions (the empty and collision
// questions always opposite), the dice, the mouse question, and the yes/no
// dialog answered from the command line.

#include "functions/ActionRunner.h"

namespace action_control_runner {

using namespace action_runner;

// Arguments go to instance_create_depth as x, y, depth 0 and object, so At(kWall, 14, 20) leaves
// one wall at (14, 20) for the questions that follow in the same case.
std::string At(int object, double x, double y)
{
    return Do("instance_create_depth", {Num(x), Num(y), Num(0), Num(object)});
}

// The rows trace the operator numbers. 1 against 2 answers 1 under operators 1 and 3, 2 against 2
// under 0, 3 and 4, and 3 against 2 under 2 and 4. So 0 is equal, 1 smaller, 2 larger, 3 at most
// and 4 at least, and 5 answers 0 in every row. With one o_me, action_if_number finds the count 1
// equal to 1 under 0, smaller than 2 under 1 and larger than 0 under 2, but not larger than 1.
TEST(ActionControlRunner, IfPassesItsValueAndComparisonsFollowTheirOperators)
{
    std::vector<ActionCase> cases = {
        {"if text", Answer("action_if", {Str("text")}), "text\n"},
        {"if number", Answer("action_if", {Num(2.5)}), "2.50\n"},
    };
    // (a, b): the answers of operators 0 to 5.
    const struct {
        double a, b;
        const char* answers;
    } comparisons[] = {{1, 2, "0\n1\n0\n1\n0\n0\n"}, {2, 2, "1\n0\n0\n1\n1\n0\n"}, {3, 2, "0\n0\n1\n0\n1\n0\n"}};
    for (const auto& c : comparisons) {
        std::string code;
        // The six calls run in order, so output line k is operator k's answer, and each row's
        // string needs exactly six lines.
        for (int op = 0; op <= 5; ++op)
            code += Answer("action_if_variable", {Num(c.a), Num(c.b), Num(op)});
        // std::to_string of a double writes six decimals, so names read like "variable 1.000000"
        // and stay distinct because each row's a differs.
        cases.push_back({"variable " + std::to_string(c.a), code, c.answers});
    }
    // Texts use the same operator numbers: "a" is smaller than "b" under 1 and equal to "a" under
    // 0.
    cases.push_back({"texts compared", Answer("action_if_variable", {Str("a"), Str("b"), Num(1)}) +
                                           Answer("action_if_variable", {Str("a"), Str("a"), Num(0)}),
                     "1\n1\n"});
    // One o_me exists in each case.
    cases.push_back({"number", Answer("action_if_number", {Num(kMe), Num(1), Num(0)}) +
                                   Answer("action_if_number", {Num(kMe), Num(2), Num(1)}) +
                                   Answer("action_if_number", {Num(kMe), Num(0), Num(2)}) +
                                   Answer("action_if_number", {Num(kMe), Num(1), Num(2)}),
                     "1\n1\n1\n0\n"});
    RunCases(cases, "action_if");
}

// The caller stands at (10, 20). A wall at (14, 20) is found from (10, 20) but not from (30, 20),
// and a relative (4, 0) lands on it. A non-solid instance there counts only when the third
// argument is 1. Alignment (5, 10) holds for (10, 20), (3, 10) fails since 10 is no multiple of 3,
// and (0, 0) holds. Dice of one side or fewer answer 1.
TEST(ActionControlRunner, PlaceQuestionsAnswerAtThePlaceAndEmptyIsNeverCollision)
{
    // Asks empty, then collision, at one point with one flag, so each call adds two lines, and the
    // expected strings always show them as opposite pairs.
    const auto both = [](double x, double y, int all) {
        return Answer("action_if_empty", {Num(x), Num(y), Num(all)}) +
               Answer("action_if_collision", {Num(x), Num(y), Num(all)});
    };
    const std::vector<ActionCase> cases = {
        {"object", At(kWall, 14, 20) + Answer("action_if_object", {Num(kWall), Num(10), Num(20)}) +
                       Answer("action_if_object", {Num(kWall), Num(30), Num(20)}),
         "1\n0\n"},
        {"object relative", At(kWall, 14, 20) + Relative() +
                                Answer("action_if_object", {Num(kWall), Num(20), Num(0)}) +
                                Answer("action_if_object", {Num(kWall), Num(4), Num(0)}),
         "0\n1\n"},
        {"solid wall", At(kWall, 14, 20) + both(10, 20, 0) + both(10, 20, 1) + both(30, 20, 0), "0\n1\n0\n1\n1\n0\n"},
        {"non-solid", At(kMade, 14, 20) + both(10, 20, 0) + both(10, 20, 1), "made\n14\n20\n0\n0\n1\n0\n0\n1\n"},
        {"relative place", At(kWall, 34, 20) + Relative() + both(24, 0, 0), "0\n1\n"},
        {"aligned", Answer("action_if_aligned", {Num(5), Num(10)}) + Answer("action_if_aligned", {Num(3), Num(10)}) +
                        Answer("action_if_aligned", {Num(0), Num(0)}),
         "1\n0\n1\n"},
        {"dice", Answer("action_if_dice", {Num(1)}) + Answer("action_if_dice", {Num(0.5)}) +
                     Answer("action_if_dice", {Num(-3)}) + Answer("action_if_dice", {Num(1000000)}),
         "1\n1\n1\n0\n"},
        {"mouse", Answer("action_if_mouse", {Num(1)}) + Answer("action_if_mouse", {Num(3)}) +
                      Answer("action_if_mouse", {Num(0)}),
         "0\n0\n1\n"},
    };
    RunCases(cases, "action_place");
}

// The answer follows the command line.
TEST(ActionControlRunner, TheQuestionAnswersAsThePlayerDid)
{
    // The empty expected text leaves the check to the suffix tests below, which look only at the
    // last answer line.
    const std::vector<ActionCase> cases = {
        {"question", Answer("action_if_question", {Str("Quit?#Really")}), ""},
    };
    // The same case runs twice, with only the --dialog-answer option differing, so the printed
    // answer must follow it: yes gives 1 and no gives 0.
    const auto yes = RunCases(cases, "action_question_yes", {.options = "-headless -noerrors --dialog-answer yes"});
    EXPECT_THAT(CaseOutput(yes.output, "question"), ::testing::EndsWith("\n1\n"));
    const auto no = RunCases(cases, "action_question_no", {.options = "-headless -noerrors --dialog-answer no"});
    EXPECT_THAT(CaseOutput(no.output, "question"), ::testing::EndsWith("\n0\n"));
}

}  // namespace action_control_runner
