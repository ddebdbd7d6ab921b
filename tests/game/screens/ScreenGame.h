#pragma once
// The built game with its clock in fixed steps of 1/60 s (as `--fixed-step`
// runs it), entered at one screen; counts, the room, sounds started and the
// drawn frame's pixels for the screen tests.

#include <cstdint>

#include "tests/game/common/PlayingGame.h"

namespace screens_test {

struct Rgb {
    int r, g, b;
};

class ScreenGame : public game_test::PlayingGame {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start() on a fixed clock, with the English texts and sound on.
    void StartFixed();
    void Frames(int count);
    // Frames until `done` holds, at most `limit`; the number run.
    template <typename Done>
    int FramesUntil(Done done, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (done())
                return i;
        }
        return -1;
    }

    // The title room.
    void EnterTitle();

    // The mouse moved to the window point, then its left button pressed
    // (down) or let go, each reaching the next frame.
    static void MouseAt(int wx, int wy);
    static void MouseButton(int wx, int wy, bool down);
    // A press and a release at the point, a frame each; the room point
    // the pointer reached.
    void Tap(int wx, int wy, double* roomX = nullptr, double* roomY = nullptr);

    static int Room();
    static int Count(int object);
    static double Global(const CodeVariableRef& variable);
    // The sound voice the next play would get: the difference of two
    // marks is the number of sounds started in between.
    static int32_t SoundMark();

    // The last drawn frame; pixels in window coordinates (one per room
    // pixel at the window's scale 1).
    void Grab();
    Rgb At(int x, int y) const;
    // Pixels of the box within `margin` of the colour.
    int CountOf(Rgb colour, int left, int top, int right, int bottom, int margin = 3) const;
    // Pixels of the box that are not black.
    int Lit(int left, int top, int right, int bottom) const;

    uint8_t* pixels_ = nullptr;
    int32_t width_ = 0, height_ = 0;
};

}  // namespace screens_test
