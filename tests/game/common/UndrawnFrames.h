#pragma once
// Steps without their draw events, as after draw_enable_drawevent(false),
// while one of these lives: for long runs whose pixels nothing reads. Under
// the sanitizers a frame's drawing costs more than its step.

#include "runner/core/MainState.h"

namespace game_test {

class UndrawnFrames {
public:
    UndrawnFrames() : was_(Run_DrawEnabled) { Run_DrawEnabled = false; }
    ~UndrawnFrames() { Run_DrawEnabled = was_; }
    UndrawnFrames(const UndrawnFrames&) = delete;
    UndrawnFrames& operator=(const UndrawnFrames&) = delete;

private:
    bool was_;
};

}  // namespace game_test
