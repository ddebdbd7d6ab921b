/*
 * Reads the argument vector into CommandLine_Options through a table of option rows, each giving a
 * token, a value count and a handler. ParseCommandLine clears the options and the global switches,
 * stores the argument list and then scans it in order. Launch tokens are taken first, table
 * options then use up their values, and unknown tokens are passed over. Automation handlers keep
 * only the first error they meet in `automationError`. The game-file flag, set by a data.win
 * beside the program or by "-game", decides whether "-debug" counts, so the order of tokens
 * matters.
 */
#include "runner/run/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/physics/PhysicsWorld.h"

namespace {

// True once a game file is known; read only by the "-debug" handler.
bool g_gameFileKnown = false;

// Bits of the debug overlay flags set by "-debug" and "-audiodebug".
constexpr int32_t kOverlayShown = 0x2;
constexpr int32_t kOverlayAudio = 0x10;

CommandLineOptions& O()
{
    return CommandLine_Options;
}

// An integer value: leading blanks, an optional sign, digits; anything
// after them is ignored and no digits read as 0. Out-of-range values are
// clamped.
int32_t ToInt(const std::string& text)
{
    errno = 0;
    // "12abc" reads 12, "abc" reads 0, and with a 64-bit long "99999999999" reads INT32_MAX.
    long value = strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// A whole, non-negative count written only with digits that fits an
// int32; -1 otherwise.
int32_t ToCount(const std::string& text)
{
    // An empty value, such as a missing one, is not a count.
    if (text.empty())
        return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        // The check follows every digit, so the sum never grows past INT32_MAX: "2147483648" gives
        // -1, and so does "+5" because of its sign.
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return -1;
    }
    return int32_t(value);
}

using Handler = void (*)(const std::string* values);

struct OptionRow {
    const char* token;
    // 0, 1 or 2; the parser passes an array of two values.
    int valueCount;
    Handler apply;
};

void Debug(const std::string*)
{
    // "-debug -game x" turns debug on, but "-game x -debug" does not, and neither does a data.win
    // beside the program.
    if (!g_gameFileKnown)
        CommandLine_SetDebugMode(true);
}

void Game(const std::string* v)
{
    O().gameFile = v[0];
    O().gameFileGiven = true;
    g_gameFileKnown = true;
}

void Output(const std::string* v)
{
    O().outputFile = v[0];
    // The console switches to the file at once, before later options are read.
    Console_SetOutputFile(v[0].c_str());
}

void DebugOutput(const std::string* v)
{
    O().debugOutputFile = v[0];
    Console_SetDebugOutputFile(v[0].c_str());
}

void Headless(const std::string*)
{
    O().headlessCrash = true;
    O().headlessEndAfterFirstRoom = true;
    O().headlessNoDialogs = true;
    O().headlessNoSplash = true;
}

void ProfileDump(const std::string* v)
{
    O().profileFile = v[0];
    // The second value is read leniently, so "abc" gives an interval of 0.
    O().profileInterval = ToInt(v[1]);
}

void SleepMargin(const std::string* v)
{
    // -5 gives 0, and 5000 gives 3000.
    O().sleepMargin = CommandLine_ClampSleepMargin(ToInt(v[0]));
    O().sleepMarginGiven = true;
}

// Automation options that cannot be honoured are kept as the reason the run
// must not start: a run meant to stop by itself must never go on unlimited.
void Frames(const std::string* v)
{
    int32_t frames = ToCount(v[0]);
    // Only the first automation error is kept; later ones still change their own fields.
    if (frames < 0 && O().automationError.empty())
        O().automationError = "--frames: \"" + v[0] + "\" is not a frame count from 0 to 2147483647";
    // An invalid count is stored as -1.
    O().frameLimit = frames;
}

void DebuggerPort(const std::string* v)
{
    const int32_t port = ToCount(v[0]);
    if ((port < 0 || port > 65535) && O().automationError.empty())
        O().automationError = "--debugger-port: \"" + v[0] + "\" is not a port from 0 to 65535";
    // An invalid port is stored as -1.
    O().debuggerPort = port >= 0 && port <= 65535 ? port : -1;
}

void Screenshot(const std::string* v)
{
    // An empty value is most often a missing one at the end of the line.
    if (v[0].empty() && O().automationError.empty())
        O().automationError = "--screenshot: no file name was given";
    O().screenshotFile = v[0];
}

void DialogAnswer(const std::string* v)
{
    if (v[0] == "yes" || v[0] == "no") {
        O().dialogAnswer = v[0] == "yes" ? 1 : 0;
        return;
    }
    // A bad answer leaves `dialogAnswer` as it was.
    if (O().automationError.empty())
        O().automationError = "--dialog-answer: \"" + v[0] + "\" is neither yes nor no";
}

// Every option of the command line, in the order they are documented.
const OptionRow kOptions[] = {
    {"-debug", 0, Debug},
    {"-trace", 0, [](const std::string*) { O().trace = true; }},
    {"-vmtrace", 0, [](const std::string*) { O().codeTrace = true; }},
    {"-ext", 0, [](const std::string*) { O().extensions = true; }},
    {"-noerrors", 0, [](const std::string*) { Error_DialogsAllowed = false; }},
    {"-oldexec", 0, [](const std::string*) { Code_ExecutionEnabled = false; }},
    {"-noaudio", 0, [](const std::string*) { O().noAudio = true; }},
    {"-inawindow", 0, [](const std::string*) { O().inAWindow = true; }},
    {"-game", 1, Game},
    {"-exit", 1, [](const std::string* v) { O().returnGame = v[0]; }},
    {"-dir", 1, [](const std::string* v) { O().directory = v[0]; }},
    {"-vxdebugpath", 1, [](const std::string* v) { O().debugPath = v[0]; }},
    {"-record", 1, [](const std::string* v) { O().record = true, O().recordFile = v[0]; }},
    {"-playback", 1, [](const std::string* v) { O().playback = true, O().playbackFile = v[0]; }},
    {"-steam", 0, [](const std::string*) { O().steam = true; }},
    {"-software", 0, [](const std::string*) { O().software = true; }},
    {"-intel", 0, [](const std::string*) { O().intel = true, O().intelSecond = true; }},
    {"-audiodebug", 0, [](const std::string*) { O().debugOverlayFlags |= kOverlayAudio; }},
    {"-networkdebug", 0, [](const std::string*) { O().networkDebug = true; }},
    {"-vanillaGFX", 0, [](const std::string*) { O().vanillaGraphics = true; }},
    {"-output", 1, Output},
    {"-debugoutput", 1, DebugOutput},
    {"-headless", 0, Headless},
    {"-profiledump", 2, ProfileDump},
    {"-sleepmargin", 1, SleepMargin},
    {"-multivb", 0, [](const std::string*) { O().vertexBufferMethod = 1, O().vertexBufferMethodGiven = true; }},
    {"-novb", 0,
     [](const std::string*) {
         // "-novb" sets method 2 and the no-vertex-buffer flag; "-multivb" sets method 1.
         // Whichever comes last wins.
         O().vertexBufferMethod = 2, O().noVertexBuffer = true, O().vertexBufferMethodGiven = true;
     }},
    {"-compresstextures", 0, [](const std::string*) { O().compressTextures = true; }},
    {"-manualvsync", 0, [](const std::string*) { O().manualVsync = true; }},
    {"-nodirectinput", 0, [](const std::string*) { O().noDirectInput = true; }},
    {"--frames", 1, Frames},
    {"--debugger-port", 1, DebuggerPort},
    {"--screenshot", 1, Screenshot},
    {"--fixed-step", 0, [](const std::string*) { O().fixedStep = true; }},
    {"--dialog-answer", 1, DialogAnswer},
    {"--dialog-text", 1, [](const std::string* v) { O().dialogText = v[0], O().dialogTextGiven = true; }},
};

const char kLaunchPrefix[] = "kwplayer:";
const char kLaunchPrefixSlashes[] = "kwplayer://";

void ApplyLaunchToken(const std::string& token)
{
    // The longer prefix is checked first because it begins with the shorter one; with the shorter
    // prefix alone, the slashes would stay in the launch text.
    size_t skip = token.compare(0, strlen(kLaunchPrefixSlashes), kLaunchPrefixSlashes) == 0
                      ? strlen(kLaunchPrefixSlashes)
                      : strlen(kLaunchPrefix);
    std::string launch = token.substr(skip);
    // At most one trailing slash is removed.
    if (!launch.empty() && launch.back() == '/')
        launch.pop_back();
    O().launchArguments = launch;
}

const OptionRow* FindOption(const std::string& token)
{
    // Exact, case-sensitive matching in table order; the first match wins.
    for (const OptionRow& row : kOptions)
        if (token == row.token)
            return &row;
    return nullptr;
}

}  // namespace

int32_t CommandLine_ClampSleepMargin(int32_t milliseconds)
{
    // The range is 0 to kLongestSleepMargin, which is 3000.
    return std::clamp(milliseconds, 0, kLongestSleepMargin);
}

void CommandLine_SetDebugMode(bool on)
{
    O().debug = on;
    if (!on)
        return;
    // The flags are assigned rather than combined, so a bit set earlier by "-audiodebug" is
    // cleared.
    O().debugOverlayFlags = kOverlayShown;
    Physics_SetAssertHandler();
}

void ParseCommandLine(const std::vector<std::string>& arguments, bool gameFileBesideProgram)
{
    // Everything is reset, so each parse starts from the defaults and never from an earlier run's
    // options.
    O() = CommandLineOptions{};
    Error_DialogsAllowed = true;
    Code_ExecutionEnabled = true;
    g_gameFileKnown = gameFileBesideProgram;
    CommandLine_SetArguments(arguments);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& token = arguments[i];
        // Launch tokens come before the table and are never read as options.
        if (token.compare(0, strlen(kLaunchPrefix), kLaunchPrefix) == 0) {
            ApplyLaunchToken(token);
            continue;
        }
        const OptionRow* row = FindOption(token);
        if (row == nullptr)
            continue;
        std::string values[2];
        // Values are taken as they come: "-game -debug" makes "-debug" the game file. Values past
        // the end stay empty.
        for (int v = 0; v < row->valueCount && i + 1 < arguments.size(); ++v)
            values[v] = arguments[++i];
        row->apply(values);
    }
}

void ParseCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    ParseCommandLine(arguments, CommandLine_GameFileBesideProgram());
}

bool CommandLine_GameFileBesideProgram()
{
    char path[4096];
    // One byte is left free and only `length` bytes are used, since readlink does not end the path
    // with a zero; any error or an empty result answers false.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return false;
    std::string folder(path, size_t(length));
    size_t cut = folder.find_last_of('/');
    // A path without a slash means the current folder.
    folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
    // The file only has to be readable; its contents are not checked.
    return access((folder + "/data.win").c_str(), R_OK) == 0;
}

void Main_PrintUsage()
{
    std::printf("\n***************************************\n"
                "*     Vexa Games Runner v%d.%d(%d)[r%d]    *\n"
                "***************************************\t \n",
                1, 0, 999, 32908);
    std::printf("usage: runner [-game FILE] [options]\n"
                "  -game FILE       the game data file (default: data.win beside the program)\n"
                "  -headless        no dialogs, no splash; crashes print the script call stack\n"
                "  --frames N       end the run after N frames\n"
                "  --screenshot FILE  write the last frame as a PNG file\n"
                "  -record FILE     write every step's input to FILE\n"
                "  -playback FILE   read every step's input from FILE\n"
                "  --fixed-step     steps of exactly one frame's time, no waiting\n");
    // Flushed so the banner and usage lines appear even when stdout is a buffered pipe.
    std::fflush(stdout);
}
