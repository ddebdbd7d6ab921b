#pragma once
// Runs of the real runner on a writer-made game for the action built-ins:
// one 64 x 48 room whose creation code runs a table of cases, each as a
// fresh instance of `o_me` (an 8 x 8 box at (10, 20)) inside a with-block,
// so the actions act on it as on an event's caller. The objects the cases
// meet: a solid `o_wall`, `o_made` (its create event prints where it was
// made and how it moves), `o_child` (whose parent `o_parent` prints from
// its user event 0) and `o_listener` (prints from the no-more-lives and
// no-more-health events).

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace action_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;

// Object indexes in the game.
enum : int { kMe = 0, kWall, kMade, kParent, kChild, kListener, kObjectCount };

// A case: its code runs as the fresh instance; `expected` is what it prints
// first (each value on a line); `error`, when given, a message the case's
// output must hold (and then the values may follow the report).
struct ActionCase {
    std::string label;
    std::string code;
    std::string expected;
    std::string error{};
};

// The built-in variable's value printed, read from self.
inline std::string Show(const std::string& variable) { return Print("push.v builtin." + variable + "\n"); }

// A call whose result is dropped.
inline std::string Do(const std::string& name, const std::vector<std::string>& args)
{
    return Call(name, args) + "popz.v\n";
}

// A call whose result is printed.
inline std::string Answer(const std::string& name, const std::vector<std::string>& args)
{
    return Print(Call(name, args));
}



inline std::string Relative() { return Do("action_set_relative", {Num(1)}); }

inline std::string PrintText(const std::string& text) { return Print(Str(text)); }

// The code of every case, each after its label and inside a with-block
// over a fresh o_me at (10, 20); "end of cases" closes the run.
inline std::string CasesCode(const std::vector<ActionCase>& cases)
{
    std::string code;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string end = "case_end_" + std::to_string(i), body = "case_body_" + std::to_string(i);
        code += PrintText("== " + cases[i].label);
        // The relative flag is global: only events reset it.
        code += Do("action_set_relative", {Num(0)});
        code += Call("instance_create_depth", {Num(10), Num(20), Num(0), Num(kMe)}) + "pop.v.v global.me\n";
        code += "push.v global.me\nconv.v.i\npushenv " + end + "\n" + body + ":\n" + cases[i].code + end + ":\npopenv " +
                body + "\n";
        // Nothing a case made stays for the next one.
        code += Do("instance_destroy", {Num(-3), Num(0)});
    }
    return code + PrintText("end of cases");
}

inline datafile::EventDesc Event(AsmGame& game, const std::string& name, uint32_t type, uint32_t number,
                                 const std::string& code)
{
    return datafile::EventDesc{type, int32_t(number), game.AddCode(name, code)};
}

// A script of the game: its name and byte code.
struct ScriptSource {
    std::string name;
    std::string code;
};

// The game: the cases in the first room's creation code, an empty second
// room after it in the room order, and the scripts (indexes in order).
inline datafile::DataFileDesc CasesGame(const std::string& roomCode, const std::vector<ScriptSource>& scripts = {})
{
    AsmGame game;
    datafile::SpriteDesc box;
    box.name = "s_box";
    box.width = 8;
    box.height = 8;
    box.bboxMode = 1;
    box.collisionKind = 0;
    game.desc.sprites.push_back(box);
    const char* names[kObjectCount] = {"o_me", "o_wall", "o_made", "o_parent", "o_child", "o_listener"};
    for (const char* name : names) {
        datafile::ObjectDesc object;
        object.name = name;
        object.sprite = 0;
        game.desc.objects.push_back(object);
    }
    game.desc.objects[kWall]->solid = 1;
    game.desc.objects[kChild]->parent = kParent;
    game.desc.objects[kMade]->events = {
        Event(game, "kwl_Object_o_made_Create_0", 0, 0,
              PrintText("made") + Show("x") + Show("y") + Show("speed") + Show("direction"))};
    game.desc.objects[kParent]->events = {
        Event(game, "kwl_Object_o_parent_Other_10", 7, 10, PrintText("parent user 0"))};
    game.desc.objects[kChild]->events = {
        Event(game, "kwl_Object_o_child_Other_10", 7, 10, PrintText("child user 0") + Do("action_inherited", {}))};
    game.desc.objects[kListener]->events = {
        Event(game, "kwl_Object_o_listener_Other_6", 7, 6, PrintText("no more lives")),
        Event(game, "kwl_Object_o_listener_Other_9", 7, 9, PrintText("no more health"))};
    for (const ScriptSource& script : scripts)
        game.desc.scripts.push_back(
            datafile::ScriptDesc{.name = script.name, .codeIndex = game.AddCode("kwl_Script_" + script.name, script.code)});
    game.AddRoom(roomCode).layers = {datafile::RoomLayerDesc{.name = "Instances", .id = 1, .kind = 2, .depth = 0}};
    datafile::RoomDesc second;
    second.name = "r1";
    second.width = 64;
    second.height = 48;
    game.desc.rooms.push_back(second);
    game.desc.header.roomOrder = {0, 1};
    game.desc.header.lastInstanceId = 100000;
    return game.Assemble();
}

// What the run printed for the case: from after its label line to the next
// label (or the end).
inline std::string CaseOutput(const std::string& output, const std::string& label)
{
    const std::string marker = "== " + label + "\n";
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return "<case not run>";
    const size_t start = at + marker.size();
    size_t end = output.find("== ", start);
    const size_t close = output.find("end of cases\n", start);
    if (end == std::string::npos || (close != std::string::npos && close < end))
        end = close;
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Runs the cases headless (the run ends after the room's creation code) and
// checks each case's output starts with what it expects.
struct RunOptions {
    std::vector<ScriptSource> scripts{};
    std::string options = "-headless -noerrors";
    std::string environment{};
};

inline vm_test::RunnerResult RunCases(const std::vector<ActionCase>& cases, const std::string& name,
                                      const RunOptions& run = {})
{
    const auto result =
        vm_test::RunRunner(CasesGame(CasesCode(cases), run.scripts), name, run.options, run.environment);
    EXPECT_THAT(result.output, ::testing::HasSubstr("end of cases\n")) << result.output;
    for (const ActionCase& c : cases) {
        const std::string got = CaseOutput(result.output, c.label);
        if (c.error.empty()) {
            EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.label << "\n" << got;
            EXPECT_THAT(got, ::testing::Not(::testing::HasSubstr("ERROR"))) << c.label;
            continue;
        }
        EXPECT_THAT(got, ::testing::HasSubstr(c.error)) << c.label;
        EXPECT_THAT(got, ::testing::EndsWith(c.expected)) << c.label;
    }
    return result;
}

}  // namespace action_runner
