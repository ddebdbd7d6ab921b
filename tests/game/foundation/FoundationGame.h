#pragma once
// The game made from its own description, started in a room of the test's
// own (the instances and the view it asks for) through the real start-up
// and the link the game installs, with a save area of its own
// ($XDG_DATA_HOME in a temporary folder). Steps are driven by hand: the
// test sets the step time and runs the begin and normal step stages.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runner/core/CodeLink.h"
#include "game/GameAssets.h"
#include "runner/core/Value.h"
#include "tests/game/GameTestSupport.h"

class CInstance;

namespace foundation_test {

// Objects and scripts of the game the tests name.
constexpr int kDelayObj = obj::o_DelayObj, kPlayer = obj::o_Player, kDtUpdater = obj::o_DtUpdater,
              kGameLogic = obj::o_GameLogic, kSaveData = obj::o_SaveData, kGlobalVars = obj::o_GlobalVars,
              kDebug = obj::o_Debug;
constexpr int kPlayAudio = scr::play_audio, kInstanceCreate = scr::instance_create;

struct GameOptions {
    int viewWidth = 1080, viewHeight = 1920;
    std::vector<int> roomObjects;  // instances placed in the room, in order
    // Files put into the save area before the start: (name, bytes).
    std::vector<std::pair<std::string, std::string>> saveFiles;
};

inline GameOptions InRoom(std::vector<int> objects)
{
    GameOptions options;
    options.roomObjects = std::move(objects);
    return options;
}

inline GameOptions View(int width, int height)
{
    GameOptions options;
    options.viewWidth = width;
    options.viewHeight = height;
    return options;
}

class FoundationGame : public game_test::GameRunTest {
protected:
    void TearDown() override;

    // Starts the game in the test's room. False (with a failure) when the
    // start failed.
    bool Start(const GameOptions& options = {});
    // Ends the run (room end events included) as the runner ends it.
    void End();

    // One step of `microseconds`: begin step, then normal step events.
    void Step(int64_t microseconds);

    CInstance* First(int object) const;
    // The instance the test's calls run as (the global instance).
    CInstance* Self() const;
    CInstance* Create(int object);
    double Real(CInstance* instance, const char* variable) const;
    std::string Text(CInstance* instance, const char* variable) const;
    void SetReal(CInstance* instance, const char* variable, double value);
    void SetText(CInstance* instance, const char* variable, const char* value);
    double Global(const char* variable) const;
    void SetGlobal(const char* variable, double value);
    // Calls a built-in by name with numbers and texts.
    RValue Builtin(const char* name, std::vector<RValue> args);
    // The entries of a list as texts (numbers printed as the engine does).
    std::vector<std::string> List(double id);

    std::string SavePath(const char* name) const { return saveArea_ + name; }
    std::string ReadSave(const char* name = "save.sav") const;
    void WriteSave(const char* name, const std::string& bytes) const;

    std::string root_;
    std::string saveArea_;
    std::string oldXdg_;
    bool hadXdg_ = false;
};

RValue Number(double x);
RValue Text(const char* text);
std::string Base64(const std::string& text);

}  // namespace foundation_test
