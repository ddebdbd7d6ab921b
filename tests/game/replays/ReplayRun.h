#pragma once
// The built game run in this process exactly as `runner -game data.win
// --fixed-step -playback FILE` runs it, from a save area of its own that
// holds a given save: the replay tests and the program that makes the
// recordings share it. Nothing is set in the game but through the save and
// the recorded input; the caller only reads the game's state between
// frames.

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

class CInstance;

namespace replays {

// What the save opens: its furthest open level (progress, revealed level
// and the level the map selects), the coins and the characters.
struct SaveStart {
    int level = 0;
    double coins = 0;
    std::string characters = "Player";  // comma-separated
    std::string character = "Player";
};

// The save file as the game writes it: "[data]", then key="Base64" lines.
std::string SaveText(const SaveStart& start);

// This source folder's recordings.
std::filesystem::path RecordingFolder();

class ReplayRun {
public:
    ReplayRun();
    ~ReplayRun();
    ReplayRun(const ReplayRun&) = delete;
    ReplayRun& operator=(const ReplayRun&) = delete;

    // Starts the game on `save` with the recording `playback` (a record
    // file; none: the devices) and `record` when given. False when the
    // start fails. Without `draw`, the steps run with the room's drawing
    // off (as `draw_enable_drawevent(false)` leaves it): nothing a replay
    // reads is drawn.
    bool Start(const SaveStart& save, const std::string& playback, const std::string& record = {},
               bool draw = true);
    // One turn of the main loop.
    void Frame();
    // Stops the run (the destructor does too).
    void Stop();

    // Whether the game still runs (it may end itself, or a signal end it).
    static bool Running();
    // Steps run since the start: the record the next step reads.
    int Steps() const { return steps_; }
    static int Room();
    static CInstance* First(int object);
    static double Save(const CodeVariableRef& variable);
    static double Vars(const CodeVariableRef& variable);
    // The save file as the game last wrote it, or "".
    std::string SavedFile() const;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;  // the save area and the run's files
    std::string oldDataHome_;
    bool hadDataHome_ = false;
    bool started_ = false;
    int steps_ = 0;
};

// Whether the save file as written holds `key` with `value`.
bool SavedFieldIs(const std::string& saveFile, const std::string& key, const std::string& value);

}  // namespace replays
