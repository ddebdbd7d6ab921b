#pragma once
// The built game for the ending, credits, tips and options panel tests: the
// real start-up in fixed steps (every step's real time is one room step),
// so that game time and real time advance by known amounts; a credits file
// of the test's own in the save area (read there before the one beside the
// game); and the last frame's pixels in room coordinates.

#include <cstdint>
#include <string>

#include "tests/game/common/PlayingGame.h"

namespace ending_test {

using game_test::Answer;

struct Rgb {
    int r, g, b;
};

class EndingRun : public game_test::PlayingGame {
protected:
    void SetUp() override;
    void TearDown() override;

    // The game started from `dataFile`, in a window at scale 1.
    void StartFrom(const std::string& dataFile);
    void Frames(int count);
    // Frames until the object has an instance (true) or `limit` frames
    // passed (false); `frames` counts them.
    bool FramesUntilExists(int object, int limit, int& frames);

    // Frames until the room's opening wipe has gone (asserted).
    void PastOpeningWipe();

    // "credits.txt" in the save area, with exactly these bytes.
    static void WriteCredits(const std::string& bytes);

    static int Count(int object);
    static bool Exists(int object);
    // Seconds of real time of the last step.
    static double Step();

    // The last drawn frame; At answers {-1, -1, -1} outside it. With
    // SCREENS_TEST_SHOT set, the frame is also written to that PNG file,
    // to be looked at.
    void Grab();
    Rgb At(double roomX, double roomY) const;
    // How many pixels of the room box are within `margin` of the colour.
    int CountOf(Rgb colour, double left, double top, double right, double bottom, int margin = 3) const;
    // How many pixels of the room box are not black.
    int Lit(double left, double top, double right, double bottom) const;

private:
    uint8_t* pixels_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    double viewX_ = 0, viewY_ = 0;
};

}  // namespace ending_test
