/*
 * Provides the scores test fixture: SetUp starts the game at a fixed step and puts two keeping
 * consoles in front of the runner's debug and main consoles, and TearDown puts the old ones back.
 * Events go in as a map through the asynchronous queue, and one frame delivers them. Save files
 * are written as a `[data]` section of Base64 values, before a restart or a fresh save holder. The
 * error flags are cleared at set-up and by each check, so a check covers only what ran since the
 * previous one.
 */
#include "tests/game/scores/ScoresGame.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/support/AsyncRequest.h"
#include "runner/support/DSMap.h"
#include "runner/core/ProgramPaths.h"

GAME_BUILTIN(base64_encode)
GAME_BUILTIN(instance_destroy)

namespace scores_test {

void KeepingConsole::Output(const char* format, ...)
{
    va_list list;
    va_start(list, format);
    char buffer[4096];
    // Text longer than 4095 characters is cut to fit the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, list);
    va_end(list);
    lines.push_back(buffer);
    // The kept text is passed on through "%s", so a percent sign in it is not read again as a
    // format.
    if (next != nullptr)
        next->Output("%s", buffer);
}

void ScoresGame::SetUp()
{
    PlayingGame::SetUp();
    extraArgs_ = {"--fixed-step"};
    Start();
    AddEnglishTexts();
    // Each old console is stored in `next` before it is replaced, so output still reaches it and
    // TearDown can restore it.
    debug_.next = OutputConsole;
    main_.next = MainConsole;
    OutputConsole = &debug_;
    MainConsole = &main_;
    // Cleared after Start, so errors raised during start-up do not fail the first check.
    Error_Occurred = false;
    Error_FatalShown = false;
}

void ScoresGame::TearDown()
{
    OutputConsole = debug_.next;
    MainConsole = main_.next;
    PlayingGame::TearDown();
}

void ScoresGame::PostEvent(int kind, const std::vector<std::pair<std::string, std::string>>& texts,
                           const std::vector<std::pair<std::string, double>>& numbers)
{
    const int32_t map = DsMap_Create();
    for (const auto& [key, text] : texts)
        DsMap_AddString(map, key.c_str(), text.c_str());
    for (const auto& [key, number] : numbers)
        DsMap_AddReal(map, key.c_str(), number);
    Async_PostEvent(map, kind);
    // One frame runs so the event has been handled before this returns.
    Frame();
}

void ScoresGame::Restart()
{
    StopGame();
    Start();
    AddEnglishTexts();
}

namespace {

std::string SaveText(const std::vector<std::pair<std::string, std::string>>& keys)
{
    // Each key becomes a line such as `name="<base64>"`, ending in CRLF.
    std::string text = "[data]\r\n";
    for (const auto& [key, value] : keys)
        text += key + "=\"" + game::Call(bi::base64_encode, nullptr, nullptr, {value.c_str()}).Text() + "\"\r\n";
    return text;
}

}  // namespace

void ScoresGame::RestartWithSave(const std::vector<std::pair<std::string, std::string>>& keys)
{
    const std::string text = SaveText(keys);
    const std::string folder = GetSavePrePend();
    // Written once the game has ended: its last room end saves its own.
    StopGame();
    std::ofstream(folder + "save.sav", std::ios::binary) << text;
    Start();
    AddEnglishTexts();
}

CInstance* ScoresGame::ReloadWithSave(const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::ofstream(GetSavePrePend() + "save.sav", std::ios::binary) << SaveText(keys);
    CInstance* old = First(obj::o_SaveData);
    CInstance* fresh = Create(obj::o_SaveData);
    // The new holder is made before the old one goes, so a save holder exists at every point.
    if (old != nullptr)
        game::Call(bi::instance_destroy, old, old);
    return fresh;
}

double ScoresGame::Progress() { return Real(First(obj::o_SaveData), gv::rewardProgress); }
double ScoresGame::Requirement() { return Real(First(obj::o_SaveData), gv::rewardTarget); }

void ScoresGame::SetReward(double progress, double requirement)
{
    CInstance* save = First(obj::o_SaveData);
    game::Set(save, gv::rewardProgress, progress);
    game::Set(save, gv::rewardTarget, requirement);
}

bool ScoresGame::NoErrorSinceLastCheck()
{
    // Either flag alone counts as an error.
    const bool none = !Error_Occurred && !Error_FatalShown;
    Error_Occurred = false;
    Error_FatalShown = false;
    return none;
}

}  // namespace scores_test
