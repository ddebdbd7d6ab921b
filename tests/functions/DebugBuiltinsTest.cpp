// The miscellaneous group: its registration, debug messages in pieces, the
// debug command words by prefix, program priority levels, the game-speed
// clock, the call stack and the clipboard (headless, SDL's offscreen driver
// keeps one).

#include <SDL.h>

#include <string>
#include <vector>

#include "functions/BuiltinCalls.h"
#include "runner/core/Console.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/run/CommandLine.h"
#include "runner/core/GameSpeed.h"
#include "runner/vm/VMDebug.h"
#include "tests/common/CollectingConsole.h"

namespace {

class DebugBuiltins : public ::testing::Test {
protected:
    // Points both consoles at collecting ones before the built-ins are registered, so every line a
    // test prints can be read back from output or main.
    void SetUp() override
    {
        m_savedOutput = OutputConsole;
        m_savedMain = MainConsole;
        OutputConsole = &output;
        MainConsole = &main;
        calls = std::make_unique<BuiltinCalls>(Function_Misc_Register);
    }
    // Drops the calls before restoring the consoles. It then resets the game speed and the flags
    // that debug_event can set, so no test sees another test's settings.
    void TearDown() override
    {
        calls.reset();
        OutputConsole = m_savedOutput;
        MainConsole = m_savedMain;
        GameSpeed = CGameSpeed{};
        CommandLine_Options.codeTrace = false;
        Debug_IgnoreBadRefs = false;
        Debug_BreakOnError = false;
    }

    CollectingConsole output, main;
    std::unique_ptr<BuiltinCalls> calls;

private:
    tagIConsole* m_savedOutput = nullptr;
    tagIConsole* m_savedMain = nullptr;
};

TEST_F(DebugBuiltins, RegistersTheGroupThenTheInterpretersRows)
{
    // Registration places rows at fixed indices, and these checks pin them: event_inherited first,
    // show_debug_message at 27, and extension_get_string at 101 with two arguments.
    EXPECT_STREQ(Function_Table[0].name, "event_inherited");
    EXPECT_STREQ(Function_Table[101].name, "extension_get_string");
    EXPECT_EQ(Function_Table[101].argc, 2);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("show_debug_message", &index));
    EXPECT_EQ(index, 27);
    EXPECT_TRUE(Function_Find("script_execute", &index));
    // The recording rows answer for themselves: no recording 0 is open.
    EXPECT_EQ(calls->Number("gif_save_buffer", {0}), -1);
    EXPECT_TRUE(calls->reports.empty());
}

TEST_F(DebugBuiltins, LongMessagesGoOutInPiecesOf1023)
{
    // Each case gives a message length and the lengths of the lines written for it. Text is cut
    // into pieces of 1023 characters and the line break goes on the last piece, so 2000 gives 1023
    // and 977 + 1 = 978.
    struct Case {
        size_t length;
        std::vector<size_t> pieces;  // lengths, the last one with its line break
    };
    // An empty message is just the line break, 1024 characters still go out whole as 1025, and
    // 2047 leaves a last piece of one character plus the break.
    const Case cases[] = {
        {0, {1}}, {1024, {1025}}, {1025, {1023, 3}}, {2000, {1023, 978}}, {2047, {1023, 1023, 2}},
    };
    for (const Case& c : cases) {
        output.lines.clear();
        ArgList args;
        args.Adopt(Text(std::string(c.length, 'x').c_str()));
        calls->Call("show_debug_message", std::move(args));
        std::vector<size_t> lengths;
        for (const std::string& piece : output.lines)
            lengths.push_back(piece.size());
        EXPECT_EQ(lengths, c.pieces) << c.length;
        EXPECT_EQ(output.lines.back().back(), '\n');
    }
    output.lines.clear();
    // A number argument is written as its text.
    calls->Call("show_debug_message", {3});
    EXPECT_EQ(output.lines, std::vector<std::string>{"3\n"});
}

TEST_F(DebugBuiltins, CommandWordsMatchByPrefix)
{
    // Sends one text argument to debug_event.
    auto event = [&](const char* text) {
        ArgList args;
        args.Adopt(Text(text));
        calls->Call("debug_event", std::move(args));
    };
    // A word matches when the text starts with it, so trailing characters are ignored; a text
    // shorter than a whole word matches nothing.
    event("VMTraceOnPlease");
    EXPECT_TRUE(CommandLine_Options.codeTrace);
    event("VMTraceOff");
    EXPECT_FALSE(CommandLine_Options.codeTrace);
    event("VMBadRefsIgnore");
    EXPECT_TRUE(Debug_IgnoreBadRefs);
    event("BreakOnError now");
    EXPECT_TRUE(Debug_BreakOnError);
    main.lines.clear();
    // Prints a heading and then one count per resource kind, with DS lists first and DS stacks
    // sixth.
    event("ResourceCounts");
    ASSERT_GE(main.lines.size(), 7u);
    EXPECT_EQ(main.lines[0], "Resource Counts\n");
    EXPECT_EQ(main.lines[1], "DS Lists: 0\n");
    EXPECT_EQ(main.lines[6], "DS Stacks: 0\n");
    main.lines.clear();
    event("Resource");  // not a whole command word: nothing
    EXPECT_TRUE(main.lines.empty());
    EXPECT_TRUE(calls->reports.empty());
}

TEST_F(DebugBuiltins, ProgramPriorityLevels)
{
    // Each pair is a level and the nice value it maps to; 7 lies outside -3..3 and maps to 0.
    const std::pair<int, int> levels[] = {{-3, 19}, {-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}, {3, -20}, {7, 0}};
    for (const auto& [level, nice] : levels)
        EXPECT_EQ(Debug_NiceForLevel(level), nice) << level;
    calls->Call("set_program_priority", {0});  // a refusal is ignored
    EXPECT_TRUE(calls->reports.empty());
}

TEST_F(DebugBuiltins, GameSpeedInFramesOrMicroseconds)
{
    // With kind 1 the value is read as microseconds per frame, and GameSpeed.fps is set to 1000000
    // / 30.
    calls->Call("game_set_speed", {30, 1});
    EXPECT_DOUBLE_EQ(GameSpeed.fps, 1000000.0 / 30.0);
    // A zero value gives 0 frames per second instead of a division, and it reads back as 0.
    calls->Call("game_set_speed", {0, 5});
    EXPECT_EQ(GameSpeed.fps, 0.0);
    EXPECT_EQ(calls->Number("game_get_speed", {0}), 0.0);
    calls->Call("game_set_speed", {60, 0});
    // Kind 1 reads back microseconds per frame: 1000000 / 60.
    EXPECT_EQ(calls->Number("game_get_speed", {1}), 16666.666666666668);
    EXPECT_EQ(calls->Number("game_get_speed", {0}), 60.0);
    calls->Call("game_set_speed", {45, 7});  // another kind: nothing
    EXPECT_EQ(GameSpeed.fps, 60.0);
    // A negative speed is reported and leaves the speed as it was.
    calls->Call("game_set_speed", {-1, 0});
    EXPECT_TRUE(calls->OnlyReport("game_set_speed() - game time can't run backwards", false));
    EXPECT_EQ(GameSpeed.fps, 60.0);
}

TEST_F(DebugBuiltins, CallStackWithoutScriptFramesIsOneZero)
{
    // With no script running, the call stack is a one-row array holding the single value 0.
    RValue stack = calls->Call("debug_get_callstack");
    ASSERT_EQ(Value_Kind(&stack), VALUE_ARRAY);
    ASSERT_EQ(stack.pArray->rowCount, 1);
    ASSERT_EQ(stack.pArray->rows[0].length, 1);
    EXPECT_EQ(stack.pArray->rows[0].items[0].val, 0.0);
    Value_Release(&stack);
}

TEST_F(DebugBuiltins, ClipboardRoundTripsHeadless)
{
    // The clipboard needs SDL's video subsystem, which is started here and shut down at the end of
    // the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ArgList args;
    // Two-byte UTF-8 text must survive the round trip unchanged.
    args.Adopt(Text("copied \xC3\xA9"));
    calls->Call("clipboard_set_text", std::move(args));
    EXPECT_EQ(calls->Number("clipboard_has_text"), 1.0);
    RValue text = calls->Call("clipboard_get_text");
    EXPECT_STREQ(Value_GetCString(&text), "copied \xC3\xA9");
    Value_Release(&text);
    ArgList empty;
    // Setting empty text reads back as an empty string.
    empty.Adopt(Text(""));
    calls->Call("clipboard_set_text", std::move(empty));
    text = calls->Call("clipboard_get_text");
    EXPECT_STREQ(Value_GetCString(&text), "");
    Value_Release(&text);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
