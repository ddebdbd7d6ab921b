/*
 * Drives the built game for the ending-screen tests and reads back what it drew. SetUp and
 * TearDown wrap the base fixture, and StartFrom must run first because it loads the data file and
 * makes sure the four manager objects exist. The frame helpers then advance the game one frame at
 * a time. Grab copies the last frame and records the camera's view origin, and At, CountOf and Lit
 * read that copy in room coordinates. The pixel buffer is owned here and freed on each new Grab
 * and in TearDown.
 */
#include "tests/game/screens/EndingRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "runner/core/ProgramPaths.h"

GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(view_camera)

namespace ending_test {

void EndingRun::SetUp()
{
    // Set before the base SetUp runs, so the argument is already in place during the base set-up.
    extraArgs_ = {"--fixed-step"};
    PlayingGame::SetUp();
}

void EndingRun::TearDown()
{
    // Frees the buffer from the last Grab, if any, before the base fixture tears down the game.
    if (pixels_ != nullptr)
        MemoryManager_Free(pixels_);
    pixels_ = nullptr;
    PlayingGame::TearDown();
}

void EndingRun::StartFrom(const std::string& dataFile)
{
    StartFile(dataFile);
    Frame();
    // Only managers with no instance after the first frame are created, so any the start-up made
    // are not doubled.
    for (const int manager : {obj::o_SaveData, obj::o_CharacterData, obj::o_DtUpdater, obj::o_GlobalVars})
        if (First(manager) == nullptr)
            Create(manager);
    PlayInAWindow();
}

void EndingRun::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

bool EndingRun::FramesUntilExists(int object, int limit, int& frames)
{
    // Checks before each frame, so an object already present returns true with `frames` at 0.
    // After `limit` frames there is one last check with no further frame.
    for (frames = 0; frames < limit; ++frames) {
        if (Exists(object))
            return true;
        Frame();
    }
    return Exists(object);
}

void EndingRun::PastOpeningWipe()
{
    int frames = 0;
    // Capped at 120 frames, after which the assertion reports a wipe that never left.
    for (; frames < 120 && Exists(obj::o_TransitionIn); ++frames)
        Frame();
    ASSERT_FALSE(Exists(obj::o_TransitionIn)) << "the opening wipe never went";
}

void EndingRun::WriteCredits(const std::string& bytes)
{
    const std::string folder = GetSavePrePend();
    // A failed ASSERT returns from this void method, so nothing is written outside a save folder.
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    // Binary mode writes the bytes untranslated, so "\n" stays one byte on every platform.
    std::ofstream(folder + "credits.txt", std::ios::binary) << bytes;
}

int EndingRun::Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

bool EndingRun::Exists(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }

double EndingRun::Step() { return game::Global(gv::dt2).Real(); }

void EndingRun::Grab()
{
    // Each grab replaces the previous one, which is freed first.
    if (pixels_ != nullptr)
        MemoryManager_Free(pixels_);
    pixels_ = Graphics_GrabScreen(&width_, &height_);
    if (const char* shot = getenv("SCREENS_TEST_SHOT"))
        Graphics_SaveScreenshot(shot);
    ASSERT_NE(pixels_, nullptr);
    // The view origin comes from the camera in slot 0 of the first o_SaveData instance's
    // view_camera. At subtracts it to turn room coordinates into frame pixels.
    const game::Value camera = game::Get(First(obj::o_SaveData), bv::view_camera, 0);
    viewX_ = game::Call(bi::camera_get_view_x, nullptr, nullptr, {camera}).Real();
    viewY_ = game::Call(bi::camera_get_view_y, nullptr, nullptr, {camera}).Real();
}

Rgb EndingRun::At(double roomX, double roomY) const
{
    // Truncates toward zero: roomX 130.7 with viewX 100 gives column 30.
    const int px = int(roomX - viewX_), py = int(roomY - viewY_);
    if (pixels_ == nullptr || px < 0 || py < 0 || px >= width_ || py >= height_)
        return {-1, -1, -1};
    // Four bytes per pixel, with red at offset 2 and blue at offset 0.
    const uint8_t* p = pixels_ + (size_t(py) * size_t(width_) + size_t(px)) * 4;
    return {p[2], p[1], p[0]};
}

int EndingRun::CountOf(Rgb colour, double left, double top, double right, double bottom, int margin) const
{
    int count = 0;
    // Both bounds are inclusive, one room unit per step: left 0 and right 9 scan 10 columns.
    for (double y = top; y <= bottom; ++y)
        for (double x = left; x <= right; ++x) {
            const Rgb p = At(x, y);
            count += std::abs(p.r - colour.r) <= margin && std::abs(p.g - colour.g) <= margin &&
                     std::abs(p.b - colour.b) <= margin;
        }
    return count;
}

int EndingRun::Lit(double left, double top, double right, double bottom) const
{
    int count = 0;
    for (double y = top; y <= bottom; ++y)
        for (double x = left; x <= right; ++x) {
            const Rgb p = At(x, y);
            // Pixels outside the frame read {-1, -1, -1}, sum to -3 and so never count as lit.
            count += p.r + p.g + p.b > 0;
        }
    return count;
}

}  // namespace ending_test
