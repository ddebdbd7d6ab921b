/*
 * Runs the game from a recorded session kept in a temporary folder and keeps a copy of the screen
 * for pixel checks. StartPlayback writes the script into the folder and boots the runner on it,
 * RunUntil advances next_ one frame at a time, and Grab copies the screen that PixelAt then reads.
 * TearDown removes the folder after the base class has torn down.
 */
#include "tests/game/player/PlaybackGame.h"

#include <stdlib.h>

#include <filesystem>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tools/inputscript/InputScript.h"
#include "tests/game/GamePaths.h"

namespace game_test {

void PlaybackGame::TearDown()
{
    PlayingGame::TearDown();
    if (!folder_.empty()) {
        std::error_code ignored;
        // Removal errors land in the error code instead of throwing.
        std::filesystem::remove_all(folder_, ignored);
    }
}

void PlaybackGame::StartPlayback(const std::string& script)
{
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
    char folder[] = "/tmp/runner-session-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    const std::string session = folder_ + "/session.rec";
    std::string error;
    ASSERT_TRUE(inputscript::InputScript_WriteFile(script, session, &error)) << error;
    CodeLink_Current = nullptr;
    ParseCommandLine(std::vector<std::string>{"runner", "-game", GAME_DATA_FILE, "-playback", session, "--fixed-step"},
                     false);
    KeepVideoUp();
    ASSERT_TRUE(Runner_InitSubsystems());
    // With pacing off, frames run as fast as the test calls them.
    FrameDisplay.pacing = false;
    Run_ExitCode = 0;
    StartupSequence();
    started_ = true;
    ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
    ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    Frame();
    // A new save starts in full screen: the player leaves it for a window
    // at scale 1 (one step), so that a frame pixel is a room pixel.
    PlayInAWindow();
    // Steps 0 and 1 are already done: the Frame above and the switch to a window.
    next_ = 2;
}

void PlaybackGame::RunUntil(int step)
{
    while (next_ < step) {
        Frame();
        ++next_;
    }
}

void PlaybackGame::Grab()
{
    uint8_t* pixels = Graphics_GrabScreen(&width_, &height_);
    ASSERT_NE(pixels, nullptr);
    picture_.assign(pixels, pixels + size_t(width_) * size_t(height_) * 4);
    MemoryManager_Free(pixels);
}

PlaybackGame::Colour PlaybackGame::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    const uint8_t* p = &picture_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    // The copied bytes of each pixel are blue, green, red, and the fourth byte is not used here.
    return {p[2], p[1], p[0]};
}

}  // namespace game_test
