// The command line: every option with what it sets, the argument list, the
// text tokenizer, and that a game name can never turn into an option.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Error.h"
#include "runner/run/CommandLine.h"

namespace {

using Args = std::vector<std::string>;

class CommandLineTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Parsing only a program name resets the global options and the switches that parsing
        // touches back to their start values, as the fresh-start test checks, so nothing set in
        // one test carries into the next.
        ParseCommandLine(Args{"runner"}, false);
    }
};

// Each case parses on its own and then checks one predicate against the global options. A case
// holds only if its option is set and its neighbours are left alone, for example -vmtrace without
// trace, or -novb setting noVertexBuffer together with method 2.
TEST_F(CommandLineTest, EachOptionSetsWhatItNames)
{
    using O = const CommandLineOptions&;
    struct Case {
        Args args;
        // The predicate reads the options after the parse and returns whether the expected fields
        // hold.
        std::function<bool(O)> holds;
    };
    // Several edges are pinned here. The kwplayer forms drop the scheme and one trailing slash, so
    // "a/b//" becomes "a/b/". --frames takes only whole non-negative numbers that fit in int32:
    // 2147483647 is kept, but 2147483648, "12x" or "-5" leave -1 and record an automation error.
    // An out-of-range -sleepmargin still counts as given but yields 0.
    const Case cases[] = {
        {{"-trace"}, [](O o) { return o.trace; }},
        {{"-vmtrace"}, [](O o) { return o.codeTrace && !o.trace; }},
        {{"-ext"}, [](O o) { return o.extensions; }},
        {{"-noaudio"}, [](O o) { return o.noAudio; }},
        {{"-inawindow"}, [](O o) { return o.inAWindow; }},
        {{"-game", "my game.win"}, [](O o) { return o.gameFileGiven && o.gameFile == "my game.win"; }},
        {{"-exit", "home.win"}, [](O o) { return o.returnGame == "home.win"; }},
        {{"-dir", "d"}, [](O o) { return o.directory == "d"; }},
        {{"-vxdebugpath", "p"}, [](O o) { return o.debugPath == "p"; }},
        {{"-record", "in.rec"}, [](O o) { return o.record && !o.playback && o.recordFile == "in.rec"; }},
        {{"-playback", "in.rec"}, [](O o) { return o.playback && !o.record && o.playbackFile == "in.rec"; }},
        {{"-playback", "a.rec", "-record", "b.rec"},
         [](O o) { return o.playbackFile == "a.rec" && o.recordFile == "b.rec" && o.playback && o.record; }},
        {{"--fixed-step"}, [](O o) { return o.fixedStep; }},
        {{"-steam"}, [](O o) { return o.steam; }},
        {{"-software"}, [](O o) { return o.software; }},
        {{"-intel"}, [](O o) { return o.intel && o.intelSecond; }},
        {{"-audiodebug"}, [](O o) { return o.debugOverlayFlags == 0x10; }},
        {{"-networkdebug"}, [](O o) { return o.networkDebug; }},
        {{"-vanillaGFX"}, [](O o) { return o.vanillaGraphics; }},
        {{"-headless"},
         [](O o) { return o.headlessCrash && o.headlessEndAfterFirstRoom && o.headlessNoDialogs && o.headlessNoSplash; }},
        {{"-profiledump", "prof.txt", "30"}, [](O o) { return o.profileFile == "prof.txt" && o.profileInterval == 30; }},
        {{"-sleepmargin", "3"}, [](O o) { return o.sleepMargin == 3 && o.sleepMarginGiven; }},
        {{"-multivb"}, [](O o) { return o.vertexBufferMethod == 1 && o.vertexBufferMethodGiven && !o.noVertexBuffer; }},
        {{"-novb"}, [](O o) { return o.vertexBufferMethod == 2 && o.vertexBufferMethodGiven && o.noVertexBuffer; }},
        {{"-compresstextures"}, [](O o) { return o.compressTextures; }},
        {{"-manualvsync"}, [](O o) { return o.manualVsync; }},
        {{"-nodirectinput"}, [](O o) { return o.noDirectInput; }},
        {{"kwplayer://word/"}, [](O o) { return o.launchArguments == "word"; }},
        {{"kwplayer:word"}, [](O o) { return o.launchArguments == "word"; }},
        {{"kwplayer://a/b//"}, [](O o) { return o.launchArguments == "a/b/"; }},
        {{"--frames", "120"}, [](O o) { return o.frameLimit == 120; }},
        {{"--frames", "12x"}, [](O o) { return o.frameLimit == -1 && !o.automationError.empty(); }},
        {{"--frames", "-5"}, [](O o) { return o.frameLimit == -1 && !o.automationError.empty(); }},
        {{"--frames", "2147483647"}, [](O o) { return o.frameLimit == INT32_MAX && o.automationError.empty(); }},
        {{"--frames", "2147483648"}, [](O o) { return o.frameLimit == -1 && !o.automationError.empty(); }},
        {{"--screenshot"}, [](O o) { return !o.automationError.empty(); }},
        {{"-sleepmargin", "-99999999999"}, [](O o) { return o.sleepMargin == 0 && o.sleepMarginGiven; }},
        {{"--screenshot", "last.png"}, [](O o) { return o.screenshotFile == "last.png"; }},
        {{"--dialog-answer", "yes"}, [](O o) { return o.dialogAnswer == 1 && o.automationError.empty(); }},
        {{"--dialog-answer", "no"}, [](O o) { return o.dialogAnswer == 0 && o.automationError.empty(); }},
        {{"--dialog-answer", "Yes"}, [](O o) { return o.dialogAnswer == -1 && !o.automationError.empty(); }},
        {{"--dialog-answer"}, [](O o) { return o.dialogAnswer == -1 && !o.automationError.empty(); }},
        // A lone option at the end reads an empty value.
        {{"-game"}, [](O o) { return o.gameFileGiven && o.gameFile.empty(); }},
        {{"-profiledump", "only"}, [](O o) { return o.profileFile == "only" && o.profileInterval == 0; }},
        // Exact, case-sensitive comparison.
        {{"-Trace", "-TRACE", "trace"}, [](O o) { return !o.trace; }},
        // Nothing given: the start values.
        {{}, [](O o) { return o.sleepMargin == 10 && o.frameLimit == -1 && !o.gameFileGiven && o.debugOverlayFlags == 0; }},
    };
    for (const Case& c : cases) {
        // Argument 0 is the program path, as CommandLine_Argument(0) shows, so the case's tokens
        // follow it.
        Args args{"runner"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // False for the second parameter keeps the debug test's beside-program case out of these
        // checks.
        ParseCommandLine(args, false);
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        EXPECT_TRUE(c.holds(CommandLine_Options)) << shown;
    }
}

TEST_F(CommandLineTest, AGameNameNeverBecomesAnOption)
{
    // The tokens arrive already split, so the quotes and option-like words stay inside one game
    // name. -exit then takes "-headless" as its value instead of treating it as an option.
    ParseCommandLine(Args{"runner", "-game", "evil\" -debug -steam \"x", "-exit", "-headless"}, false);
    const CommandLineOptions& o = CommandLine_Options;
    EXPECT_EQ(o.gameFile, "evil\" -debug -steam \"x");
    EXPECT_FALSE(o.debug);
    EXPECT_FALSE(o.steam);
    // An option's value is taken as it stands, even when it looks like an option.
    EXPECT_EQ(o.returnGame, "-headless");
    EXPECT_FALSE(o.headlessNoDialogs);
}

TEST_F(CommandLineTest, DebugCountsOnlyWhileNoGameFileIsKnown)
{
    struct Case {
        Args args;
        bool besideProgram;
        bool debug;
    };
    // -debug counts only before -game names a file, and never when the second parameter is true.
    // When it counts it also sets overlay flag 2, which the second check below ties to the debug
    // field.
    const Case cases[] = {
        {{"runner", "-debug"}, false, true},
        {{"runner", "-debug"}, true, false},
        {{"runner", "-game", "g.win", "-debug"}, false, false},
        {{"runner", "-debug", "-game", "g.win"}, false, true},
    };
    for (const Case& c : cases) {
        ParseCommandLine(c.args, c.besideProgram);
        // The argument count and the flag tell the cases apart, since the first two differ only in
        // the flag.
        EXPECT_EQ(CommandLine_Options.debug, c.debug) << c.args.size() << c.besideProgram;
        EXPECT_EQ(CommandLine_Options.debugOverlayFlags, c.debug ? 2 : 0);
    }
}

TEST_F(CommandLineTest, CoreSwitchesStartOnAndEachParseStartsAfresh)
{
    // -noerrors clears Error_DialogsAllowed and -oldexec clears Code_ExecutionEnabled. The bare
    // parse that follows must turn both back on and return trace and the sleep margin of 10 to
    // their start values.
    ParseCommandLine(Args{"runner", "-noerrors", "-oldexec", "-trace", "-sleepmargin", "1"}, false);
    EXPECT_FALSE(Error_DialogsAllowed);
    EXPECT_FALSE(Code_ExecutionEnabled);
    ParseCommandLine(Args{"runner"}, false);
    EXPECT_TRUE(Error_DialogsAllowed);
    EXPECT_TRUE(Code_ExecutionEnabled);
    EXPECT_FALSE(CommandLine_Options.trace);
    EXPECT_EQ(CommandLine_Options.sleepMargin, 10);
    EXPECT_FALSE(CommandLine_Options.sleepMarginGiven);
}

TEST_F(CommandLineTest, ArgumentListKeepsEveryTokenInOrder)
{
    // Every token is stored in order, even ones no option consumed and an empty one. An index past
    // the end or below zero gives nullptr rather than failing.
    ParseCommandLine(Args{"/games/runner", "-game", "a.win", "stray", ""}, false);
    ASSERT_EQ(CommandLine_ArgumentCount(), 5);
    EXPECT_STREQ(CommandLine_Argument(0), "/games/runner");
    EXPECT_STREQ(CommandLine_Argument(2), "a.win");
    EXPECT_STREQ(CommandLine_Argument(3), "stray");
    EXPECT_STREQ(CommandLine_Argument(4), "");
    EXPECT_EQ(CommandLine_Argument(5), nullptr);
    EXPECT_EQ(CommandLine_Argument(-1), nullptr);
    const char* argv[] = {"prog", "-trace"};
    // The argc/argv form fills the same list and options as the vector form.
    ParseCommandLine(2, argv);
    EXPECT_EQ(CommandLine_ArgumentCount(), 2);
    EXPECT_TRUE(CommandLine_Options.trace);
}

// Collects every token of the text by calling the tokenizer from the last returned offset. An
// offset that comes back unchanged means no token remains, which ends the loop and also covers
// blank, empty and null text.
std::vector<std::string> Tokens(const char* text)
{
    std::vector<std::string> tokens;
    std::string token;
    size_t at = 0;
    for (;;) {
        // The token is written through the pointer, and the returned offset points past the
        // token's last character.
        size_t next = CommandLine_NextToken(at, text, &token);
        if (next == at)
            return tokens;
        tokens.push_back(token);
        at = next;
    }
}

TEST_F(CommandLineTest, TextTokenizerHonoursQuotesAndBlanks)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // Blanks include tab, carriage return and newline. A quote pair joins text across blanks and
    // is itself dropped, so "ab\"c d\"e" merges into "abc de", and "\"\"" gives one empty token.
    // An unclosed quote runs to the end of the text.
    const Case cases[] = {
        {"  a \t b\r\nc ", {"a", "b", "c"}},
        {"-game \"My Game.win\" -debug", {"-game", "My Game.win", "-debug"}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"\"", {""}},
        {"-game \"x -debug\"", {"-game", "x -debug"}},  // quotes keep an option inside the name
        {"\"unclosed -debug", {"unclosed -debug"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    // Null text yields no tokens at all, the same as empty text.
    EXPECT_EQ(Tokens(nullptr), std::vector<std::string>{});
}

TEST_F(CommandLineTest, LongTokensAreCutWithoutSplittingACharacter)
{
    // 5000 bytes give one token of 4095. The bytes beyond that are dropped, not made into another
    // token, so the next token is "next".
    std::string ascii(5000, 'a');
    std::vector<std::string> tokens = Tokens((ascii + " next").c_str());
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].size(), 4095u);
    EXPECT_EQ(tokens[1], "next");
    // 4094 ASCII bytes then a two-byte character: it does not fit whole.
    std::string utf8 = std::string(4094, 'b') + "\xC3\xA9" + "tail";
    tokens = Tokens(utf8.c_str());
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0], std::string(4094, 'b'));
}

}  // namespace
