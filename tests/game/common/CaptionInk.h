#pragma once
// Finding a sprite's words in a drawn frame: the frame read back, and the
// ink of the caption the data file's art carries for a sprite frame matched
// against the frame where that art was drawn.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/PlaceholderArt.h"

namespace game_test {

struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // blue first, as the screen is read
};

// The frame as the window shows it.
inline Picture GrabPicture()
{
    Picture f;
    uint8_t* pixels = Graphics_GrabScreen(&f.width, &f.height);
    EXPECT_NE(pixels, nullptr);
    if (pixels != nullptr)
        f.rgba.assign(pixels, pixels + size_t(f.width) * size_t(f.height) * 4);
    MemoryManager_Free(pixels);
    return f;
}

// The share of the caption's ink pixels in the art of (sprite, frame) that
// the grab shows in the caption's colour, the art's top-left corner at
// (left, top). A frame without words finds nothing.
inline double CaptionInkFound(const Picture& grab, const datafile::SpriteDesc& s, int frame, int left, int top)
{
    if (!s.caption)
        return 0;
    const datafile::ArtImage art = datafile::PlaceholderArt_Frames(s).at(size_t(frame));
    const uint32_t ink = s.caption->colour;
    int inked = 0, found = 0;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            const uint8_t* a = &art.rgba[(size_t(y) * size_t(art.width) + size_t(x)) * 4];
            const bool isInk = a[0] == (ink & 0xFF) && a[1] == (ink >> 8 & 0xFF) && a[2] == (ink >> 16 & 0xFF);
            // A border ring may share the caption's colour: only the words
            // inside it count.
            if (!isInk || x < 2 || y < 2 || x >= art.width - 2 || y >= art.height - 2)
                continue;
            ++inked;
            const int gx = left + x, gy = top + y;
            if (gx < 0 || gy < 0 || gx >= grab.width || gy >= grab.height)
                continue;
            const uint8_t* g = &grab.rgba[(size_t(gy) * size_t(grab.width) + size_t(gx)) * 4];
            if (std::abs(int(g[2]) - int(a[0])) <= 24 && std::abs(int(g[1]) - int(a[1])) <= 24 &&
                std::abs(int(g[0]) - int(a[2])) <= 24)
                ++found;
        }
    EXPECT_GT(inked, 12) << s.name << ": the art carries no words";
    return inked == 0 ? 0 : double(found) / inked;
}

}  // namespace game_test
