// The frame of a room: sprites of a writer-made file drawn by the layers of
// a room from the greatest depth, each at its origin, scale, mirror and
// turn; a view's camera shifting the picture; the GUI events drawn over the
// application surface in the window; the frame saved as a PNG file.
#include "graphics/TextureTestSupport.h"

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/AppSurface.h"
#include "runner/graphics/GuiView.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Screenshot.h"
#include "runner/data/TextureDataLink.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/run/ViewDraw.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

enum : int32_t { SPR_BAR, SPR_DOT, SPR_BLOCK };

const TexturePixel kRedPixel{255, 0, 0, 255};
const TexturePixel kGreenPixel{0, 255, 0, 255};
const TexturePixel kBluePixel{0, 0, 255, 255};
const TexturePixel kBlackPixel{0, 0, 0, 255};

// An 8 x 4 red bar, a 4 x 4 green dot with its origin at its centre and a
// 16 x 16 blue block.
datafile::DataFileDesc SpriteFile()
{
    datafile::DataFileDesc desc;
    datafile::SpriteDesc bar;
    bar.name = "spr_bar";
    bar.width = 8;
    bar.height = 4;
    bar.colour = 0x0000FF;
    datafile::SpriteDesc dot = bar;
    dot.name = "spr_dot";
    dot.width = dot.height = 4;
    dot.originX = dot.originY = 2;
    dot.colour = 0x00FF00;
    datafile::SpriteDesc block = bar;
    block.name = "spr_block";
    block.width = block.height = 16;
    block.colour = 0xFF0000;
    desc.sprites = {bar, dot, block};
    desc.texturePageSize = 32;
    return desc;
}


// What the GUI handler draws: a dot at (gx, gy) of the GUI layer.
float g_guiX = 0, g_guiY = 0;
int32_t g_guiRuns = 0;
void kwl_Object_o_Hud_Draw_64(CInstance*, CInstance*)
{
    ++g_guiRuns;
    SpriteDraw(Sprite_Get(SPR_DOT), 0, g_guiX, g_guiY, 1, 1, 0, 0xFFFFFF, 1);
}
const CompiledFunctionPair kGuiPair{"kwl_Object_o_Hud_Draw_64", kwl_Object_o_Hud_Draw_64};

int32_t g_danglingSurface = -1;
void kwl_Object_o_Leaky_Draw_0(CInstance*, CInstance*) { Surface_SetTarget(g_danglingSurface); }
const CompiledFunctionPair kLeakyPair{"kwl_Object_o_Leaky_Draw_0", kwl_Object_o_Leaky_Draw_0};

class RoomDrawTest : public TextureDeviceTest {
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        ChunkTable_Restore();
        Sprite_Init();
        GameHeader.newObjectModel = true;
        AppSurface = AppSurfaceState{};
        GUI = GUIState{};
        CameraCache_Clear();
        Layer_InitPools();
        Camera_CreateDefault();
        ASSERT_TRUE(Load(datafile::DataFile_Build(SpriteFile()))) << Wad_LoadError();
        room_ = new CRoom();
        room_->width = kWidth;
        room_->height = kHeight;
        room_->colour = 0x000000;
        Room_SetCurrent(room_);
        object_ = Object_Add();
    }

    void TearDown() override
    {
        Room_SetCurrent(nullptr);
        Layer_FreeRoomLayers(room_);
        delete room_->layers;
        room_->layers = nullptr;
        delete room_;
        for (CInstance* i : instances_) {
            InstanceIdHash.Delete(i->id);
            delete i;
        }
        Object_FreeAll();
        handlers_.clear();
        CameraManager.FreeAll();
        Camera_DefaultId = -1;
        Surface_FreeAll();
        Surface_SetApplicationSurface(-1);
        Sprite_FreeAll();
        ChunkTable_ResetAll();
        ChunkTable_Restore();
        Wad_Image = nullptr;
        Wad_Length = 0;
        GameHeader_Reset();
        TextureDeviceTest::TearDown();
    }

    bool Load(std::vector<uint8_t> bytes)
    {
        image_ = std::move(bytes);
        Wad_ClearLoadError();
        ChunkTable_ResetAll();
        Wad_Image = image_.data();
        Wad_Length = uint32_t(image_.size());
        return Wad_ForEachChunk(
            image_.data(), Wad_Length,
            [](const WadChunk& chunk, void*) {
                static const char* const kRead[] = {"TPAG", "TXTR", "SPRT"};
                for (const char* tag : kRead)
                    if (std::strcmp(chunk.tag, tag) == 0)
                        return ChunkTable_Find(tag)->reader(chunk);
                return true;
            },
            nullptr);
    }

    CLayer* AddLayer(int32_t depth) { return Layer_Create(room_, depth, nullptr); }

    CInstance* AddInstance(CLayer* layer, int32_t sprite, float x, float y, int32_t object = -1)
    {
        CInstance* i = new CInstance(x, y, 100001 + int32_t(instances_.size()), object < 0 ? object_ : object, false);
        i->sprite_index = sprite;
        i->flags |= INSTANCE_VISIBLE;
        InstanceIdHash.Insert(i->id, i);
        instances_.push_back(i);
        Layer_AddInstance(room_, layer, i);
        return i;
    }

    // An object whose handler of (8, number) runs `pair`.
    int32_t ObjectWithHandler(int32_t number, const CompiledFunctionPair* pair)
    {
        const int32_t index = Object_Add();
        auto handler = std::make_unique<CEvent>();
        handler->code = new CCode(-1, 0);
        handler->code->kind = 1;
        handler->code->compiledEntry = pair;
        handler->object = index;
        Object_FindByIndex(index)->events.Insert(Event_Key(DrawEvent_Type, number), handler.get());
        handlers_.push_back(std::move(handler));
        return index;
    }

    // A pixel of the application surface, rows from the top.
    TexturePixel AppPixel(int x, int y)
    {
        uint8_t p[4] = {};
        EXPECT_TRUE(Surface_ReadPixels(Surface_GetApplicationSurface(), x, y, 1, 1, p));
        return {p[0], p[1], p[2], p[3]};
    }

    std::vector<uint8_t> image_;
    CRoom* room_ = nullptr;
    int32_t object_ = -1;
    std::vector<CInstance*> instances_;
    std::vector<std::unique_ptr<CEvent>> handlers_;
};

struct PlacedSprite {
    const char* what;
    int32_t sprite;
    float x, y, xscale, yscale, angle;
    int inside[2];
    int outside[2];
};

TEST_F(RoomDrawTest, InstancesAreDrawnAtTheirOriginScaleMirrorAndTurn)
{
    const PlacedSprite cases[] = {
        {"plain bar covers 10..17 x 10..13", SPR_BAR, 10, 10, 1, 1, 0, {16, 12}, {18, 12}},
        {"doubled bar covers 10..25 x 10..17", SPR_BAR, 10, 10, 2, 2, 0, {24, 16}, {26, 12}},
        {"mirrored bar covers 12..19", SPR_BAR, 20, 10, -1, 1, 0, {13, 11}, {21, 11}},
        {"bar turned 90 degrees covers 10..13 x 12..19", SPR_BAR, 10, 20, 1, 1, 90, {12, 13}, {15, 15}},
        {"dot centred on its origin covers 28..31 x 8..11", SPR_DOT, 30, 10, 1, 1, 0, {28, 8}, {32, 10}},
    };
    for (const PlacedSprite& c : cases) {
        SCOPED_TRACE(c.what);
        CLayer* layer = AddLayer(0);
        CInstance* i = AddInstance(layer, c.sprite, c.x, c.y);
        i->image_xscale = c.xscale;
        i->image_yscale = c.yscale;
        i->image_angle = c.angle;
        DrawRoom();
        const TexturePixel colour = c.sprite == SPR_DOT ? kGreenPixel : kRedPixel;
        EXPECT_EQ(AppPixel(c.inside[0], c.inside[1]), colour);
        EXPECT_EQ(AppPixel(c.outside[0], c.outside[1]), kBlackPixel);
        EXPECT_EQ(Read(c.inside[0], c.inside[1]), colour) << "the surface reaches the window";
        layer->visible = false;
    }
}

TEST_F(RoomDrawTest, LayersAreDrawnFromTheGreatestDepth)
{
    CLayer* back = AddLayer(1000);
    auto* fill = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LAYER_ELEMENT_BACKGROUND));
    fill->background = Layer_AllocBackground();
    fill->background->blend = 0x00FF00;
    Layer_AddElement(room_, back, fill, true);
    CLayer* front = AddLayer(-100);
    AddInstance(front, SPR_BAR, 8, 8);
    CLayer* middle = AddLayer(0);
    AddInstance(middle, SPR_BLOCK, 0, 0);

    DrawRoom();
    EXPECT_EQ(AppPixel(2, 2), kBluePixel) << "the block over the colour layer";
    EXPECT_EQ(AppPixel(12, 10), kRedPixel) << "the bar in front of the block";
    EXPECT_EQ(AppPixel(40, 20), kGreenPixel) << "the colour layer fills the rest";

    middle->visible = false;
    DrawRoom();
    EXPECT_EQ(AppPixel(2, 2), kGreenPixel) << "an invisible layer draws nothing";

    AddInstance(back, SPR_BLOCK, 32, 0);
    AddInstance(back, SPR_BLOCK, 48, 0);
    Layer_RemoveElement(room_, back, fill, false);
    CInstance* first = static_cast<CLayerInstanceElement*>(back->firstElement)->instance;
    first->flags |= INSTANCE_DEACTIVATED;
    DrawRoom();
    const int behind = first->x < 40 ? 52 : 36;
    EXPECT_EQ(AppPixel(behind, 4), kBlackPixel) << "a deactivated instance ends its layer's walk";
}

TEST_F(RoomDrawTest, AViewCameraShiftsTheRoom)
{
    CLayer* layer = AddLayer(0);
    AddInstance(layer, SPR_BAR, 20, 10);
    CCamera* camera = CameraManager.CreateCamera();
    camera->SetViewWidth(float(kWidth));
    camera->SetViewHeight(float(kHeight));
    camera->SetViewX(10);
    camera->BuildMatrices();
    RoomView& view = room_->views[0];
    view.enabled = true;
    view.cameraId = camera->GetID();
    view.portW = kWidth;
    view.portH = kHeight;
    room_->enableViews = true;

    DrawRoom();
    EXPECT_EQ(AppPixel(12, 11), kRedPixel) << "room x 22 is view x 12";
    EXPECT_EQ(AppPixel(22, 11), kBlackPixel);
    EXPECT_EQ(CameraManager.GetActiveCamera(), nullptr) << "no view camera stays active after the frame";
}


TEST_F(RoomDrawTest, ViewsFillTheirPortsInBothObjectModels)
{
    CLayer* layer = AddLayer(0);
    AddInstance(layer, SPR_BAR, 4, 10);
    room_->enableViews = true;
    for (int v = 0; v < 2; ++v) {
        RoomView& view = room_->views[v];
        view.enabled = true;
        view.viewW = 32;
        view.viewH = float(kHeight);
        view.portX = 32 * v;
        view.portW = 32;
        view.portH = kHeight;
        view.cameraId = CameraManager.CreateFromView(&view)->GetID();
    }
    room_->views[1].surfaceId = 77;  // no such surface: drawn into its port

    for (bool newModel : {true, false}) {
        SCOPED_TRACE(newModel ? "newer object model" : "legacy object model");
        GameHeader.newObjectModel = newModel;
        DrawRoom();
        EXPECT_EQ(AppPixel(6, 11), kRedPixel) << "first port";
        EXPECT_EQ(AppPixel(38, 11), kRedPixel) << "second port";
        EXPECT_EQ(AppPixel(20, 11), kBlackPixel);
    }
}

TEST_F(RoomDrawTest, ARoomWithoutLayersIsDrawnByDepthOverItsColour)
{
    GameHeader.newObjectModel = false;
    room_->colour = 0x00FF00;
    CInstance* front = new CInstance(8, 8, 100010, object_, false);
    CInstance* back = new CInstance(0, 0, 100011, object_, false);
    front->sprite_index = SPR_BAR;
    back->sprite_index = SPR_BLOCK;
    front->depth = -10;
    back->depth = 10;
    for (CInstance* i : {front, back}) {
        i->flags |= INSTANCE_VISIBLE;
        room_->AddInstance(i);
    }

    DrawRoom();
    EXPECT_EQ(AppPixel(2, 2), kBluePixel);
    EXPECT_EQ(AppPixel(12, 10), kRedPixel) << "the smaller depth is drawn later";
    EXPECT_EQ(AppPixel(40, 20), kGreenPixel) << "the room colour under everything";

    back->flags |= INSTANCE_DEACTIVATED;
    DrawRoom();
    EXPECT_EQ(AppPixel(2, 2), kGreenPixel) << "a deactivated instance is not drawn";
}

TEST_F(RoomDrawTest, WithoutTheApplicationSurfaceViewsDrawStraightIntoTheWindow)
{
    AddInstance(AddLayer(0), SPR_BAR, 10, 10);
    DrawRoom();
    const int32_t first = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(first));

    AppSurface_SetEnabled(false);
    Graphics_Clear(0xFF000000u, 1.0f, 0, Clear_Colour);
    DrawRoom();
    EXPECT_FALSE(Surface_Exists(first)) << "freed in the next frame";
    EXPECT_EQ(Surface_GetApplicationSurface(), -1);
    EXPECT_EQ(Read(12, 11), kRedPixel);

    AppSurface_SetEnabled(true);
    DrawRoom();
    EXPECT_EQ(Surface_GetWidth(Surface_GetApplicationSurface()), kWidth) << "made again at the kept size";
    EXPECT_EQ(AppPixel(12, 11), kRedPixel);
}

TEST_F(RoomDrawTest, KeepAspectLetterboxesTheSurfaceInTheWindow)
{
    const int32_t square = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(square));
    Graphics_Clear(0xFF0000FFu, 1.0f, 0, Clear_Colour);
    ASSERT_TRUE(Surface_ResetTarget());
    Graphics_SetViewArea(0, 0, kWidth, kHeight);
    Graphics_SetView(0, 0, float(kWidth), float(kHeight), 0);

    AppSurface_DrawToWindow(square, 0, 0, float(kWidth), float(kHeight), true, true);
    EXPECT_EQ(Read(8, 16), kBlackPixel) << "bar left of a square surface in a wide window";
    EXPECT_EQ(Read(32, 16), kRedPixel);
    EXPECT_EQ(Read(56, 16), kBlackPixel);

    AppSurface_DrawToWindow(square, 0, 0, float(kWidth), float(kHeight), false, true);
    EXPECT_EQ(Read(8, 16), kRedPixel) << "stretched over the whole window";
}

TEST_F(RoomDrawTest, TheApplicationSurfaceStartsAtTheHeadersWindowSize)
{
    // The window is 64 x 32 (made full-screen, say); the game asked for 48 x 24.
    GameHeader.windowWidth = 48;
    GameHeader.windowHeight = 24;
    DrawRoom();
    GameHeader.windowWidth = GameHeader.windowHeight = 0;
    const int32_t app = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(app));
    EXPECT_EQ(Surface_GetWidth(app), 48);
    EXPECT_EQ(Surface_GetHeight(app), 24);
}

TEST_F(RoomDrawTest, ACameraTurnsItsViewAsALegacyViewIsTurned)
{
    // Only the angle a camera's matrices read back as differs (a full turn
    // less the angle); what is drawn turns the same way in both models.
    auto viewProjection = [] {
        Matrix4x4 view, projection, product;
        Graphics_GetMatrix(GraphicsMatrix_View, view.m);
        Graphics_GetMatrix(GraphicsMatrix_Projection, projection.m);
        Matrix_Multiply(product, view, projection);
        return product;
    };
    for (float angle : {0.0f, 30.0f, -45.0f, 90.0f, 200.0f}) {
        Camera_SetDefaultViewRect(8, 4, 48, 24, angle);
        const Matrix4x4 camera = viewProjection();
        Graphics_SetView(8, 4, 48, 24, angle);
        const Matrix4x4 legacy = viewProjection();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(camera.m[i], legacy.m[i], 1e-5f) << "angle " << angle << ", element " << i;
    }
}

TEST_F(RoomDrawTest, TheGUIIsScaledIntoTheWholePixelsTheSurfaceIsShownIn)
{
    // The 64 x 32 window; the GUI takes the application surface's size.
    struct Case {
        int32_t width, height;
        bool keepAspect;
        float xscale, yscale;
    } cases[] = {
        {48, 20, false, 64.0f / 48, 32.0f / 20},
        {48, 20, true, 64.0f / 48, 26.0f / 20},  // bars of 2.67 above and below: rows 2..28
        {40, 30, true, 42.0f / 40, 32.0f / 30},  // bars of 10.67 left and right: columns 10..52
        {20, 20, true, 32.0f / 20, 32.0f / 20},
    };
    for (const Case& c : cases) {
        const int32_t app = Surface_Create(c.width, c.height, -1);
        Surface_SetApplicationSurface(app);
        AppSurface.keepAspect = c.keepAspect;
        Graphics_SetDefaultGUIView();
        float view[16];
        Graphics_GetMatrix(GraphicsMatrix_View, view);
        EXPECT_FLOAT_EQ(view[0], c.xscale) << c.width << " x " << c.height << " keep " << c.keepAspect;
        EXPECT_FLOAT_EQ(view[5], c.yscale) << c.width << " x " << c.height << " keep " << c.keepAspect;
        Surface_Free(app, true);
    }
}

TEST_F(RoomDrawTest, GUIEventsDrawOverTheApplicationSurfaceInTheWindow)
{
    CLayer* layer = AddLayer(0);
    AddInstance(layer, SPR_BLOCK, 0, 0);
    const int32_t hud = ObjectWithHandler(DrawEvent_GUI, &kGuiPair);
    AddInstance(layer, -1, 0, 0, hud);
    g_guiX = 6;
    g_guiY = 6;
    g_guiRuns = 0;

    DrawRoom();
    EXPECT_EQ(g_guiRuns, 1);
    EXPECT_EQ(Read(5, 5), kGreenPixel) << "the GUI dot over the block";
    EXPECT_EQ(Read(9, 9), kBluePixel);
    EXPECT_EQ(AppPixel(5, 5), kBluePixel) << "the GUI is not drawn into the application surface";

    GUI.width = 32;
    GUI.height = 16;
    DrawRoom();
    EXPECT_EQ(Read(14, 14), kGreenPixel) << "a GUI of half the window's size is drawn twice as large";
    EXPECT_EQ(Read(5, 5), kBluePixel);
}

TEST_F(RoomDrawTest, AnUnbalancedSurfaceStackEndsTheFrameAndIsUnwound)
{
    g_danglingSurface = Surface_Create(8, 8, -1);
    CLayer* layer = AddLayer(0);
    AddInstance(layer, -1, 0, 0, ObjectWithHandler(DrawEvent_Draw, &kLeakyPair));
    AddInstance(layer, -1, 0, 0, ObjectWithHandler(DrawEvent_GUI, &kGuiPair));
    g_guiRuns = 0;

    DrawRoom();
    EXPECT_EQ(g_guiRuns, 0) << "no GUI event in a frame that ended early";
    EXPECT_EQ(Surface_StackDepth(), 0) << "the next frame starts from the window again";
}

TEST_F(RoomDrawTest, TheFrameIsSavedAsAPNGFile)
{
    AddInstance(AddLayer(0), SPR_BAR, 10, 10);
    DrawRoom();
    const std::string path = ::testing::TempDir() + "frame-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(Graphics_SaveScreenshot(path.c_str()));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> png(1 << 16);
    png.resize(std::fread(png.data(), 1, png.size(), file));
    std::fclose(file);
    std::remove(path.c_str());
    int32_t w = 0, h = 0;
    const uint8_t* rgba = Image_DecodePNG(png.data(), uint32_t(png.size()), &w, &h, false);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    const uint8_t* at = rgba + (size_t(12) * kWidth + 12) * 4;
    EXPECT_EQ((TexturePixel{at[0], at[1], at[2], at[3]}), kRedPixel);
    Image_FreeDecoded();

    EXPECT_FALSE(Graphics_SaveScreenshot((::testing::TempDir() + "no-such-folder/frame.png").c_str()));
}

}  // namespace
