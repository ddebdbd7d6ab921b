/*
 * Runs the game inside the test process. A ReplayRun makes a temporary folder, writes a save built
 * from a SaveStart into it, points XDG_DATA_HOME there and starts the runner with a fixed step and
 * optional playback and recording. Frame pumps events and runs one step. Stop shuts the runner
 * down and restores XDG_DATA_HOME, and the destructor also removes the folder. Static helpers read
 * the current room, the first instance of an object, and variables of the save and global-vars
 * objects.
 */
#include "tests/game/replays/ReplayRun.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "runner/core/CodeLink.h"
#include "runner/data/WadImage.h"
#include "runner/object/InstanceList.h"
#include "runner/platform/EventPump.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/startup/Shutdown.h"
#include "runner/startup/Startup.h"
#include "runner/startup/FrameLoop.h"
#include "tests/game/GamePaths.h"
#include "tests/run/InputTestSupport.h"

GAME_BUILTIN(instance_find)

namespace replays {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64: every three bytes become four characters, and a trailing one or two bytes are
// padded with "==" or "=". A 4-byte input gives one full group and then two characters with "==".
std::string Base64(const std::string& text)
{
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const unsigned v = unsigned(uint8_t(text[i])) << 16 | unsigned(uint8_t(text[i + 1])) << 8 | uint8_t(text[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out += kBase64[(v >> s) & 63];
    }
    if (i + 1 == text.size()) {
        const unsigned v = unsigned(uint8_t(text[i])) << 16;
        out += std::string{kBase64[v >> 18], kBase64[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == text.size()) {
        const unsigned v = unsigned(uint8_t(text[i])) << 16 | unsigned(uint8_t(text[i + 1])) << 8;
        out += std::string{kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], '='};
    }
    return out;
}

// to_string prints six decimals. Trailing zeros and a bare point are dropped, so 3.0 becomes "3",
// 2.5 becomes "2.5" and 0.0 becomes "0".
std::string Number(double value)
{
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace

std::string SaveText(const SaveStart& start)
{
    const std::string level = Number(start.level);
    // A returning player: the language and the consent given, no intro,
    // a window rather than full screen, the sound at its defaults.
    const std::pair<const char*, std::string> fields[] = {
        {"data00", Number(start.coins)}, {"data01", start.characters}, {"data02", start.character},
        {"data03", "1"},                 {"data03_5", "1"},            {"data05", "1"},
        {"data06", "0"},                 {"data07", "0"},              {"data08", "1"},
        {"data09", level},               {"data10", level},            {"data10_5", level},
        {"data11", "1"},                 {"data12", "0"},              {"data13", "0"},
        {"data14", "0"},                 {"data15", "202601010000"},   {"data16", "0"},
        {"data17", "3"},                 {"data18", "3"},
    };
    // Every value is stored base64-encoded in quotes, one key="value" per line, with CRLF line
    // endings.
    std::string text = "[data]\r\n";
    for (const auto& [key, value] : fields)
        text += std::string(key) + "=\"" + Base64(value) + "\"\r\n";
    return text;
}

std::filesystem::path RecordingFolder()
{
    // __FILE__ is relative to the build folder, where the test program lives.
    const std::filesystem::path file(__FILE__);
    // An absolute __FILE__ is used as it is. A relative one is resolved against the folder of the
    // running executable, read through /proc/self/exe.
    const std::filesystem::path folder =
        file.is_absolute() ? file.parent_path()
                           : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / file).parent_path();
    return folder / "recordings";
}

bool SavedFieldIs(const std::string& saveFile, const std::string& key, const std::string& value)
{
    // Looks for the exact key="base64" form that SaveText writes.
    return saveFile.find(key + "=\"" + Base64(value) + "\"") != std::string::npos;
}

ReplayRun::ReplayRun()
{
    // mkdtemp replaces the X's with a unique name. If it fails, folder_ stays empty and Start
    // refuses to run.
    char root[] = "/tmp/replay-run-XXXXXX";
    if (mkdtemp(root) != nullptr)
        folder_ = root;
    // The old value is kept so that Stop can put it back, or unset the variable if there was none.
    if (const char* old = getenv("XDG_DATA_HOME")) {
        oldDataHome_ = old;
        hadDataHome_ = true;
    }
}

ReplayRun::~ReplayRun()
{
    Stop();
    std::error_code ignored;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ignored);
}

bool ReplayRun::Start(const SaveStart& save, const std::string& playback, const std::string& record, bool draw)
{
    if (folder_.empty())
        return false;
    // The save goes under <folder>/platformer, and the paths are reset after XDG_DATA_HOME points
    // at the folder.
    std::filesystem::create_directories(folder_ / "platformer");
    std::ofstream(folder_ / "platformer" / "save.sav", std::ios::binary) << SaveText(save);
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    Main_ResetPaths();

    CodeLink_Current = nullptr;
    std::vector<std::string> args{"runner", "-game", GAME_DATA_FILE, "--fixed-step"};
    if (!playback.empty())
        args.insert(args.end(), {"-playback", playback});
    if (!record.empty())
        args.insert(args.end(), {"-record", record});
    ParseCommandLine(args, false);
    KeepVideoUp();
    if (!Runner_InitSubsystems())
        return false;
    FrameDisplay.pacing = false;
    Run_ExitCode = 0;
    StartupSequence();
    started_ = true;
    steps_ = 0;
    Run_DrawEnabled = draw;
    EXPECT_EQ(Run_ExitCode, 0) << Wad_LoadError();
    // Start succeeds only with exit code 0 and the runner running. A load error is also reported
    // as a non-fatal test failure.
    return Run_ExitCode == 0 && Run_Running == 1;
}

void ReplayRun::Frame()
{
    ProcessMessages();
    // steps_ grows only while Run_Running is 1, and it grows before Run_Frame runs the step.
    if (Run_Running == 1)
        ++steps_;
    Run_Frame();
}

void ReplayRun::Stop()
{
    // The runner teardown happens once per Start. The environment restore runs on every call,
    // including the destructor's.
    if (started_) {
        started_ = false;
        Run_End();
        Runner_StopIO();
        ShutdownRunner();
        Runner_ResetGlobals();
        FrameDisplay.pacing = true;
    }
    if (hadDataHome_)
        setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    Main_ResetPaths();
}

bool ReplayRun::Running() { return Run_Running == 1; }

int ReplayRun::Room() { return Run_CurrentRoomIndex; }

CInstance* ReplayRun::First(int object)
{
    // The object's first instance, found through the game's instance_find with index 0 and turned
    // from an id back into an instance.
    return Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Int());
}

double ReplayRun::Save(const CodeVariableRef& variable)
{
    CInstance* save = First(obj::o_SaveData);
    // Returns -1 when no save-data object exists. Vars does the same for the global-vars object.
    return save != nullptr ? game::Get(save, variable).Real() : -1;
}

double ReplayRun::Vars(const CodeVariableRef& variable)
{
    CInstance* vars = First(obj::o_GlobalVars);
    return vars != nullptr ? game::Get(vars, variable).Real() : -1;
}

std::string ReplayRun::SavedFile() const
{
    // Reads the save file back from the temporary folder as raw bytes, in the form SavedFieldIs
    // searches.
    std::ifstream file(folder_ / "platformer" / "save.sav", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace replays
