// Shown virtual keys drawn over the frame on a headless GL device: two
// opaque white triangles per shown key through the GUI transform, nothing
// for a hidden one, and the drawing state the frame had is kept.
#include <gtest/gtest.h>

#include "graphics/TextureTestSupport.h"
#include "runner/graphics/RenderState.h"
#include "runner/run/VirtualKeys.h"

namespace {

class VirtualKeyDraw : public TextureDeviceTest {
protected:
    void SetUp() override
    {
        m_gameWindow = true;
        TextureDeviceTest::SetUp();
        IO_ResetVirtualKeys();
    }
    void TearDown() override
    {
        IO_ResetVirtualKeys();
        TextureDeviceTest::TearDown();
    }

    static void Add(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t flags)
    {
        VirtualKeySlot& s = IO_VirtualKeys[slot];
        s.left = x, s.top = y, s.width = w, s.height = h, s.right = x + w, s.bottom = y + h;
        s.key = 'K';
        s.flags = flags;
    }
};

TEST_F(VirtualKeyDraw, ShownKeysAreWhiteRectanglesAndHiddenOnesAreNotDrawn)
{
    Add(0, 4, 4, 10, 8, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    Add(1, 30, 4, 10, 8, VIRTUAL_KEY_IN_USE);
    RenderState_SetZWrite(true);
    float view[16];
    Graphics_GetMatrix(GraphicsMatrix_View, view);
    IO_DrawVirtualKeys();
    const TexturePixel white{255, 255, 255, 255}, black{0, 0, 0, 255};
    const struct {
        const char* what;
        int x, y;
        TexturePixel expected;
    } probes[] = {
        {"the shown key's top left", 4, 4, white},
        {"its bottom right", 13, 11, white},
        {"right of it", 14, 6, black},
        {"below it", 6, 12, black},
        {"the hidden key", 32, 6, black},
    };
    for (const auto& p : probes)
        EXPECT_EQ(Read(p.x, p.y), p.expected) << p.what;
    float after[16];
    Graphics_GetMatrix(GraphicsMatrix_View, after);
    EXPECT_EQ(std::memcmp(view, after, sizeof view), 0) << "the view is put back";
    EXPECT_EQ(RenderState_Get(RS_ZWriteEnable), 1u) << "the render states are put back";
}

}  // namespace
