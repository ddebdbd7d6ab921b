// Sprite drawing: which frame each operation picks, the culling circle
// against the view bounds (scaled, mirrored, of a part, with a perspective
// camera and in 3-D mode), and what a frame without a texture reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/object/InstanceDraw.h"
#include "runner/graphics/TextureTable.h"
#include "runner/object/Instance.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "tests/graphics/DeviceTestSupport.h"

namespace {

// A three-frame 8 x 8 sprite with run-time textures and cull radius 15,
// drawn with a recording device; the view bounds are (0, 0, 100, 100).
class SpriteDrawTest : public ::testing::Test {
protected:
    // Each test starts from the same setup. Error reports go to console_, so tests can compare its
    // text exactly. Each frame has its own one-pixel white texture, so the texture left in the
    // batch shows which frame was drawn. The world matrix is identity and the view bounds span 0
    // to 100 on both axes.
    void SetUp() override
    {
        // The previous console is kept so that TearDown can restore it.
        saved_ = MainConsole;
        MainConsole = &console_;
        const uint32_t white = 0xFFFFFFFFu;
        // A distinct texture id per frame lets FramesAreTakenRoundTheFrameCount tell the frames
        // apart by texture alone.
        for (int32_t& t : textures_)
            t = Texture_CreateFromData(1, 1, reinterpret_cast<const uint8_t*>(&white), 4);
        sprite_.frameCount = 3;
        sprite_.width = sprite_.height = 8;
        sprite_.textures.assign(textures_, textures_ + 3);
        // The radius is set here rather than computed from the 8 x 8 size, and every culling case
        // is worked out from 15.
        sprite_.cullRadius = 15;
        sprite_.name = "spr_test";
        Matrix4x4 identity;
        Matrix_SetIdentity(identity);
        Graphics_SetMatrix(GraphicsMatrix_World, identity.m);
        Graphics_SetViewBounds(0, 0, 100, 100, 0);
        Graphics_InvalidateCullBounds();
    }

    // This undoes what SetUp and the tests change: the textures, the object model and other header
    // fields, the cameras, 3-D mode and the console. The next test then starts from SetUp's state.
    void TearDown() override
    {
        // The sprite's ids are dropped before the textures themselves are freed.
        sprite_.textures.clear();
        Texture_FreeAll();
        GameHeader_Reset();
        CameraManager.FreeAll();
        Graphics_3DMode = false;
        MainConsole = saved_;
    }

    // Whether `draw` put vertices into the batch, and with which texture.
    template <typename Draw>
    bool Drew(Draw draw, GraphicsTexture** texture = nullptr)
    {
        // Flushing first makes the reserve counter move only for vertices that this draw asks for.
        VertexBatchFlush();
        const uint64_t before = g_VertexBatch.reserveCalls;
        draw();
        // The batch's texture is read straight after the draw, before anything else can flush or
        // rebind it.
        if (texture != nullptr)
            *texture = g_VertexBatch.texture;
        // Any increase in reserveCalls counts as drawn. No increase means the draw was culled or
        // refused.
        return g_VertexBatch.reserveCalls != before;
    }

    RecordingDeviceScope scope_;
    TErrStreamConsole console_;
    tagIConsole* saved_ = nullptr;
    // textures_[i] is the texture id of frame i.
    int32_t textures_[3] = {};
    CSprite sprite_;
};

struct CullCase {
    const char* what;
    int op;  // 0 SpriteDraw, 1 Sprite_Draw, 2 Sprite_DrawGeneral of a 0 x 0 part, 3 Sprite_DrawInstance
    // xscale goes to SpriteDraw and to the instance's image_xscale. Only the mirrored cases use a
    // value other than 1.
    float x, y, xscale;
    bool drawn;
};

TEST_F(SpriteDrawTest, SpritesAreCulledByTheirCircleAgainstTheView)
{
    // Worked cases: a circle at x = -15 with radius 15 reaches exactly x = 0, the left edge, and
    // at -16 it stops at -1. A scale of -2 doubles the radius to 30. An instance at y = 131
    // reaches up only to 116, below the bottom edge at 100, while one at 115 reaches exactly 100.
    const CullCase cases[] = {
        {"radius 15 just touching the left edge", 1, -15, 50, 1, true},
        {"one pixel further", 1, -16, 50, 1, false},
        {"mirrored by -2: radius 30 touches", 0, -30, 50, -2, true},
        {"mirrored by -2, one pixel further", 0, -31, 50, -2, false},
        {"a part of 0 x 0 with its corner on the edge", 2, 0, 50, 1, true},
        {"a part of 0 x 0 outside", 2, -1, 50, 1, false},
        {"an instance below the view", 3, 50, 131, 1, false},
        {"an instance whose circle reaches the bottom", 3, 50, 115, 1, true},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An instance is made for every case, but only op 3 draws it.
        CInstance instance(c.x, c.y, 100001, -1, false);
        instance.image_xscale = c.xscale;
        const bool drawn = Drew([&] {
            switch (c.op) {
            case 0: SpriteDraw(&sprite_, 0, c.x, c.y, c.xscale, 1, 0, 0xFFFFFF, 1); break;
            case 1: Sprite_Draw(&sprite_, 0, c.x, c.y); break;
            case 2: Sprite_DrawGeneral(&sprite_, 0, 0, 0, 0, 0, c.x, c.y, 1, 1, 0, 0, 0, 0, 0, 1); break;
            default: Sprite_DrawInstance(&sprite_, &instance); break;
            }
        });
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(SpriteDrawTest, PerspectiveCamerasAndThreeDModeDrawSpritesOutsideTheView)
{
    // At x = -100 the circle reaches only -85, so this draw is outside the view whenever culling
    // applies.
    auto farLeft = [&] { Sprite_Draw(&sprite_, 0, -100, 50); };
    auto farLeftScaled = [&] { SpriteDraw(&sprite_, 0, -100, 50, 1, 1, 0, 0xFFFFFF, 1); };
    CCamera* perspective = CameraManager.CreateCamera();
    Matrix4x4 projection;
    Matrix_BuildPerspective(projection, 1, 1, 1, 32000);
    perspective->SetProjMat(projection.m);
    // The perspective projection makes the camera non-2-D; the later steps rely on that.
    ASSERT_FALSE(perspective->Is2D());
    CameraManager.SetActiveCamera(perspective->GetID());
    EXPECT_FALSE(Drew(farLeft)) << "the legacy object model culls whatever the camera";
    // With the newer object model, the active non-2-D camera stops the simple form from being
    // culled.
    GameHeader.newObjectModel = true;
    EXPECT_TRUE(Drew(farLeft));
    // Making a flat 100 x 100 camera active brings culling back, even with the newer object model.
    CCamera* flat = CameraManager.CreateCamera();
    flat->SetViewWidth(100);
    flat->SetViewHeight(100);
    flat->Build2DView(50, 50);
    CameraManager.SetActiveCamera(flat->GetID());
    EXPECT_FALSE(Drew(farLeft));

    Graphics_3DMode = true;
    EXPECT_TRUE(Drew(farLeftScaled)) << "3-D mode turns culling off for the scaled forms";
    EXPECT_FALSE(Drew(farLeft)) << "but not for the simple ones";
}

TEST_F(SpriteDrawTest, FramesAreTakenRoundTheFrameCount)
{
    // Worked cases with three frames: -0.5 floors to -1 and wraps to 2, while the instance's index
    // truncates to 0. 4.7 floors to 4, and 4 mod 3 is 1. 3e9 is a multiple of 3, so it expects
    // frame 0.
    struct {
        const char* what;
        int op;  // 0 SpriteDraw sub-image, 1 Sprite_DrawInstance image index, 2 Sprite_Draw frame
        float value;
        int expected;
    } const cases[] = {
        {"sub-image -0.5 floors to the last frame", 0, -0.5f, 2},
        {"image index -0.5 truncates to frame 0", 1, -0.5f, 0},
        {"sub-image 4.7 wraps to frame 1", 0, 4.7f, 1},
        {"frame -1 is the last frame", 2, -1, 2},
        {"an image index far beyond the count", 1, 3e9f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The instance sits in the middle of the view, so no case is culled.
        CInstance instance(50, 50, 100001, -1, false);
        instance.image_index = c.value;
        GraphicsTexture* used = nullptr;
        // The check stops here if nothing was drawn, since the batch texture would then mean
        // nothing.
        ASSERT_TRUE(Drew(
            [&] {
                if (c.op == 0)
                    SpriteDraw(&sprite_, c.value, 50, 50, 1, 1, 0, 0xFFFFFF, 1);
                else if (c.op == 1)
                    Sprite_DrawInstance(&sprite_, &instance);
                else
                    Sprite_Draw(&sprite_, int32_t(c.value), 50, 50);
            },
            &used));
        EXPECT_EQ(used, Texture_GetObject(textures_[c.expected]));
    }
}

// The skeleton drawer of this build draws nothing; what remains to see is
// that the instance made current for the call does not outlive it.
TEST_F(SpriteDrawTest, SkeletonInstancesAreCurrentOnlyForTheirCall)
{
    // A skeleton reaches its instance through the link the registrations
    // make (made for every test program before its tests run).
    sprite_.kind = SpriteKind_Skeleton;
    // The skeleton pointer only needs to be non-null to take the skeleton path. It is set back to
    // null before the fixture's sprite is cleaned up.
    sprite_.skeleton = reinterpret_cast<CSkeletonSprite*>(&sprite_);
    CInstance instance(50, 50, 100001, -1, false);
    CInstance other(10, 10, 100002, -1, false);
    for (void (*draw)(CSprite*, CInstance*) : {Sprite_DrawInstance, Sprite_DrawInstanceSimple}) {
        // Another instance is made current before each call. The expectation of null means the
        // call clears it rather than putting the previous one back.
        Draw_CurrentInstance = &other;
        draw(&sprite_, &instance);
        EXPECT_EQ(Draw_CurrentInstance, nullptr);
    }
    sprite_.skeleton = nullptr;
    sprite_.kind = SpriteKind_Bitmap;
}

TEST_F(SpriteDrawTest, AFrameWithoutATextureIsReportedAndEmptySizesDrawNothing)
{
    // Frame 1 loses its texture. Drawing it reserves no vertices and writes one report that names
    // the sprite.
    sprite_.textures[1] = -1;
    EXPECT_FALSE(Drew([&] { Sprite_Draw(&sprite_, 1, 50, 50); }));
    EXPECT_STREQ(console_.Text(), "Error attempting to draw sprite spr_test\n");

    // A zero width draws nothing, while 10 x 10 does.
    EXPECT_FALSE(Drew([&] { Sprite_DrawStretched(&sprite_, 0, 0, 0, 0, 10, 0xFFFFFF, 1); }));
    EXPECT_TRUE(Drew([&] { Sprite_DrawStretched(&sprite_, 0, 0, 0, 10, 10, 0xFFFFFF, 1); }));
    EXPECT_FALSE(Drew([&] { Sprite_DrawPos(&sprite_, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFF, 1); }))
        << "only page entries draw by corners";
    // With no frames nothing is drawn, and the console text stays the same, so no second report is
    // written.
    sprite_.frameCount = 0;
    EXPECT_FALSE(Drew([&] { SpriteDraw(&sprite_, 0, 50, 50, 1, 1, 0, 0xFFFFFF, 1); }));
    EXPECT_STREQ(console_.Text(), "Error attempting to draw sprite spr_test\n") << "no further report";
}

}  // namespace
