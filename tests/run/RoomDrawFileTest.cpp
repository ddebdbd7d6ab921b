// The first frame of a room read from a writer-made data file: the room's
// colour layer, its two instances drawn by their objects' sprites on the
// instance layer, all seen through the view's camera.
#include "tests/room/RoomTestSupport.h"

#include "runner/data/SpriteTable.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/AppSurface.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Surface.h"
#include "runner/data/TextureDataLink.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/object/Object.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"

#include <SDL.h>

#include <array>
#include <string>

namespace {

using Pixel = std::array<int, 4>;
constexpr int kWidth = 64, kHeight = 32;


// An 8 x 4 red bar and a 16 x 16 blue block, an object for each, and one
// room: a green colour layer at depth 200 under an instance layer with a
// bar at (14, 10) and a block at (40, 8), seen through a view at x 4.
datafile::DataFileDesc FirstRoomFile()
{
    datafile::DataFileDesc desc;
    desc.header.windowWidth = kWidth;
    desc.header.windowHeight = kHeight;
    datafile::SpriteDesc bar;
    bar.name = "spr_bar";
    bar.width = 8;
    bar.height = 4;
    bar.colour = 0x0000FF;
    datafile::SpriteDesc block = bar;
    block.name = "spr_block";
    block.width = block.height = 16;
    block.colour = 0xFF0000;
    desc.sprites = {bar, block};
    desc.texturePageSize = 32;
    datafile::ObjectDesc oBar;
    oBar.name = "o_bar";
    oBar.sprite = 0;
    datafile::ObjectDesc oBlock = oBar;
    oBlock.name = "o_block";
    oBlock.sprite = 1;
    desc.objects = {oBar, oBlock};

    datafile::RoomDesc room;
    room.name = "r_first";
    room.width = kWidth;
    room.height = kHeight;
    room.viewsEnabled = 1;
    datafile::RoomViewDesc view;
    view.enabled = 1;
    view.viewX = 4;
    view.viewW = view.portW = kWidth;
    view.viewH = view.portH = kHeight;
    room.views = {view};
    room.instances = {{.x = 14, .y = 10, .object = 0, .id = 100001}, {.x = 40, .y = 8, .object = 1, .id = 100002}};
    datafile::RoomLayerDesc colour;
    colour.name = "Background";
    colour.id = 1;
    colour.kind = 1;
    colour.depth = 200;
    colour.background.colour = 0xFF00FF00;
    datafile::RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = 2;
    instances.kind = 2;
    instances.instances = {100001, 100002};
    room.layers = {colour, instances};
    desc.rooms = {room};
    desc.header.roomOrder = {0};
    desc.header.lastInstanceId = 100002;
    return desc;
}

class RoomDrawFileTest : public room_test::RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        static const bool videoUp = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoUp) << SDL_GetError();
        window_ = SDL_CreateWindow("room", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(Graphics_Init(window_, kWidth, kHeight, 0));
        ASSERT_TRUE(Start_Frame());
        AppSurface = AppSurfaceState{};
        CameraCache_Clear();
    }

    void TearDown() override
    {
        Room_SetCurrent(nullptr);
        if (room_ != nullptr) {
            Layer_UnbindRoom(room_);
            delete room_;
        }
        CameraManager.EndRoom();
        CameraManager.FreeAll();
        Camera_DefaultId = -1;
        Surface_FreeAll();
        Surface_SetApplicationSurface(-1);
        Sprite_FreeAll();
        Object_FreeAll();
        RoomFixture::TearDown();
        Texture_FreeAll();
        Graphics_Shutdown();
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
    }

    // The room as the game enters it: a run-time copy with its instances
    // made and placed on their layers.
    void EnterRoom(int32_t index)
    {
        if (Camera_DefaultId < 0)
            Camera_CreateDefault();
        room_ = new CRoom();
        Room_SetCurrent(room_);
        room_->CopyFrom(Room_Get(index), true, true);
        CameraManager.BeginRoom();
        Layer_BindRoom(room_);
    }

    Pixel AppPixel(int x, int y)
    {
        uint8_t p[4] = {};
        EXPECT_TRUE(Surface_ReadPixels(Surface_GetApplicationSurface(), x, y, 1, 1, p));
        return {p[0], p[1], p[2], p[3]};
    }

    SDL_Window* window_ = nullptr;
    CRoom* room_ = nullptr;
};

TEST_F(RoomDrawFileTest, TheFirstRoomIsDrawnThroughItsView)
{
    ASSERT_TRUE(Load(FirstRoomFile())) << Wad_LoadError();
    EnterRoom(0);
    ASSERT_NE(room_->active.first, nullptr) << "the room's instances were made";

    DrawRoom();
    const struct {
        const char* what;
        int x, y;
        Pixel expected;
    } probes[] = {
        {"the bar at room x 14 is at view x 10", 12, 11, {255, 0, 0, 255}},
        {"left of the bar", 9, 11, {0, 255, 0, 255}},
        {"the block at room x 40 is at view x 36", 45, 15, {0, 0, 255, 255}},
        {"the colour layer under everything", 30, 25, {0, 255, 0, 255}},
    };
    for (const auto& p : probes)
        EXPECT_EQ(AppPixel(p.x, p.y), p.expected) << p.what;
}

}  // namespace
