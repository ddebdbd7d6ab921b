#pragma once
// The runner options the command line sets and its argument list, as every
// layer reads them; the parser that fills them is runner/run/CommandLine.h.
// Main thread only.

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

// The options of the command line. Everything starts cleared at each parse
// unless noted; `options.ini` and the options chunk change some of them
// later (sleep margin, vertex-buffer method, vertical sync, debug, trace).
struct CommandLineOptions {
    bool debug = false;
    bool trace = false;
    bool codeTrace = false;  // "-vmtrace"; also the debug commands VMTraceOn and VMTraceOff
    bool extensions = false;
    bool noAudio = false;
    bool inAWindow = false;
    bool gameFileGiven = false;
    std::string gameFile;    // "-game"; replaces "data.win"
    std::string returnGame;  // "-exit": the game to run again when this one ends
    std::string directory;   // "-dir", stored
    std::string debugPath;   // "-vxdebugpath", stored
    bool record = false;
    bool playback = false;
    std::string recordFile;    // "-record": the step input is appended to it
    std::string playbackFile;  // "-playback": the step input is read from it
    bool steam = false;
    bool software = false;
    bool intel = false;
    bool intelSecond = false;
    bool vanillaGraphics = false;
    bool networkDebug = false;
    std::string outputFile;
    std::string debugOutputFile;
    // "-headless": the headless crash handlers and no file dialog; the end
    // of the run after the first room's creation code; no dialogs; no splash.
    bool headlessCrash = false;
    bool headlessEndAfterFirstRoom = false;
    bool headlessNoDialogs = false;
    bool headlessNoSplash = false;
    std::string profileFile;  // "-profiledump"
    int32_t profileInterval = 0;
    std::string launchArguments;  // from a "kwplayer:" token
    int32_t sleepMargin = 10;     // milliseconds
    bool sleepMarginGiven = false;
    int32_t vertexBufferMethod = 0;
    bool vertexBufferMethodGiven = false;
    bool noVertexBuffer = false;
    bool compressTextures = false;
    bool manualVsync = false;
    bool noDirectInput = false;
    // The debug overlay's flags: 2 shows it ("-debug"), 0x10 the audio view.
    int32_t debugOverlayFlags = 0;
    // Automation: end the run after this many frames (-1: never) and write
    // the last frame as a PNG file ("" none).
    int32_t frameLimit = -1;
    std::string screenshotFile;
    // "--fixed-step": every step lasts exactly one step of the target rate,
    // no frame waits, and the clocks the game reads count those steps from
    // the same start in every run (runner/core/Timing.h), so that a played
    // back run draws the same frames.
    bool fixedStep = false;
    // "--dialog-answer yes|no": every question is answered so (1 or 0), and
    // every message as read, without showing anything; -1 shows them.
    int32_t dialogAnswer = -1;
    // "--dialog-text TEXT": every input, login and file dialog is answered
    // OK with TEXT typed in (a login form: the user name before the first
    // '#', the password after it), without showing anything.
    std::string dialogText;
    bool dialogTextGiven = false;
    // "--debugger-port PORT": the debugger link's server listens on
    // 127.0.0.1:PORT (0: a free port, which the console names) behind a
    // session token written to "debugger-token" in the save area; -1: no
    // server.
    int32_t debuggerPort = -1;
    // Why an automation option cannot be honoured ("" when it can): the run
    // then ends with this message and exit code 1 before the window opens.
    std::string automationError;
};

extern CommandLineOptions CommandLine_Options;

// The argument list (argv[0] included), as the parser keeps it.
void CommandLine_SetArguments(const std::vector<std::string>& arguments);
int32_t CommandLine_ArgumentCount();
// The n-th argument, or null outside the list.
const char* CommandLine_Argument(int32_t index);

// Tokenizer of a command line written as one text: skips every character
// below '!', then takes characters up to the next one below '!' outside
// double quotes; a double quote toggles the quoted state and is not kept.
// A token is cut at 4,095 bytes (never inside a UTF-8 character); the rest
// of it is skipped. Writes the token and answers the position after it;
// answers `position` itself when the text holds no further token.
size_t CommandLine_NextToken(size_t position, const char* text, std::string* token);
