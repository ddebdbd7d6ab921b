#pragma once
// The picture a player sees where one GUI drawer stands over the room: the
// last frame's application surface with the instance's Draw GUI event drawn
// over it, as the window shows them (the frame grab alone holds no GUI
// layer). For the wipes, which draw only on the GUI layer.

#include <cstdint>
#include <vector>

class CInstance;

namespace screen_flow_test {

// That picture with the Draw GUI events of `drawers`, in this order, over
// the frame: its size and its RGBA pixels; false when it cannot be made or
// read.
bool PictureUnderGui(const std::vector<CInstance*>& drawers, int32_t* width, int32_t* height,
                     std::vector<uint8_t>* rgba);

// Pixels of that picture (the GUI's size) that are not black, or -1 when
// it cannot be made or read.
int NotBlackUnderGui(CInstance* drawer);

}  // namespace screen_flow_test
