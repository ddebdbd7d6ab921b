// A whole frame of a busy room as the window shows it, compared with a
// kept image: 2,000 sprites blended with colours and alpha, rotated and
// scaled, drawn into the application surface, which is then shown scaled
// and letterboxed in a window of another shape. Any change to how sprites,
// blending, the application surface or the present put pixels on screen
// shows up here as a changed picture.
//
// RUNNER_UPDATE_FIXTURES=1 writes the image instead of comparing (only
// after a change that is meant to alter the picture).
#include "tests/room/RoomTestSupport.h"

#include "runner/data/SpriteTable.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/gl/GLDevice.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/AppSurface.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureTable.h"
#include "runner/object/Object.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sprite_scene_test {

// The application surface is the game's 160 x 120; the window is wider
// and taller, so the surface is scaled by 1.25 and bars fill the sides.
constexpr int kRoomWidth = 160, kRoomHeight = 120;
constexpr int kWindowWidth = 250, kWindowHeight = 150;
constexpr int kSprites = 2000;
const char kFixture[] = "tests/graphics/fixtures/sprite_scene.png";

// Three sprites of different shapes and frame counts, centred origins so
// that rotation turns them in place, on a grey colour layer.
datafile::DataFileDesc BusyRoomFile()
{
    datafile::DataFileDesc desc;
    desc.header.windowWidth = kRoomWidth;
    desc.header.windowHeight = kRoomHeight;
    desc.header.infoFlags = DisplayFlag_KeepAspect;
    datafile::SpriteDesc ball{.name = "spr_ball", .width = 12, .height = 16, .originX = 6, .originY = 8,
                              .frameCount = 3, .shape = "ellipse", .colour = 0x2080FF};
    datafile::SpriteDesc gem{.name = "spr_gem", .width = 9, .height = 9, .originX = 4, .originY = 4,
                             .frameCount = 2, .shape = "diamond", .colour = 0xFF6010};
    datafile::SpriteDesc bar{.name = "spr_bar", .width = 20, .height = 5, .originX = 10, .originY = 2,
                             .shape = "rectangle", .colour = 0x30E060};
    desc.sprites = {ball, gem, bar};
    datafile::ObjectDesc o;
    for (int s = 0; s < 3; ++s) {
        o.name = "o_" + std::to_string(s);
        o.sprite = s;
        desc.objects.push_back(o);
    }

    datafile::RoomDesc room;
    room.name = "r_busy";
    room.width = kRoomWidth;
    room.height = kRoomHeight;
    datafile::RoomLayerDesc colour{.name = "Background", .id = 1, .kind = 1, .depth = 100};
    colour.background.colour = 0xFF605040;
    datafile::RoomLayerDesc instances{.name = "Instances", .id = 2, .kind = 2};
    static const uint32_t kBlends[] = {0xFFFFFF, 0x80FFFF, 0xFF80FF, 0xFFFF40};
    static const uint32_t kAlphas[] = {0xFF, 0xC0, 0x80, 0x30};
    uint32_t state = 7;
    auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (int i = 0; i < kSprites; ++i) {
        datafile::RoomInstanceDesc inst;
        inst.x = int32_t(next(kRoomWidth + 20)) - 10;
        inst.y = int32_t(next(kRoomHeight + 20)) - 10;
        inst.object = i % 3;
        inst.id = 100001 + i;
        inst.imageIndex = int32_t(next(3));
        inst.rotation = float(next(360));
        inst.scaleX = 0.5f + float(next(7)) * 0.25f;
        inst.scaleY = 0.5f + float(next(5)) * 0.25f;
        inst.colour = kAlphas[next(4)] << 24 | kBlends[next(4)];
        room.instances.push_back(inst);
        instances.instances.push_back(inst.id);
    }
    room.layers = {colour, instances};
    desc.rooms = {room};
    desc.header.roomOrder = {0};
    desc.header.lastInstanceId = 100001 + kSprites;
    return desc;
}

std::string FixturePath()
{
    const char* root = std::getenv("RUNNER_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/" + kFixture;
}

class SpriteSceneImageTest : public room_test::RoomFixture {
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        static const bool videoUp = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        ASSERT_TRUE(videoUp) << SDL_GetError();
        window_ = SDL_CreateWindow("scene", 0, 0, kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(Graphics_Init(window_, kWindowWidth, kWindowHeight, 0));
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

    // The window's picture after the present, top row first, RGBA. A
    // frame with a display reset due is put into the window's back buffer
    // but not swapped, so it can be read back.
    std::vector<uint8_t> PresentAndRead()
    {
        DisplayFrameTiming timing;
        timing.resetCountdown = 1;
        Display_SetFrameTiming(timing);
        EXPECT_TRUE(End_Frame(true));
        Display_SetFrameTiming(DisplayFrameTiming{});
        std::vector<uint8_t> bottomUp(size_t(kWindowWidth) * kWindowHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> picture(bottomUp.size());
        const size_t row = size_t(kWindowWidth) * 4;
        for (int y = 0; y < kWindowHeight; ++y)
            std::copy_n(bottomUp.begin() + (kWindowHeight - 1 - y) * row, row, picture.begin() + y * row);
        return picture;
    }

    SDL_Window* window_ = nullptr;
    CRoom* room_ = nullptr;
};

TEST_F(SpriteSceneImageTest, BusyRoomShownLetterboxedMatchesTheKeptImage)
{
    ASSERT_TRUE(Load(BusyRoomFile())) << Wad_LoadError();
    EnterRoom(0);
    DrawRoom();
    const std::vector<uint8_t> picture = PresentAndRead();

    if (const char* update = std::getenv("RUNNER_UPDATE_FIXTURES"); update != nullptr && update[0] == '1') {
        ASSERT_TRUE(Image_WritePNGFile(FixturePath().c_str(), picture.data(), kWindowWidth, kWindowHeight));
        GTEST_SKIP() << "wrote " << FixturePath();
    }
    std::ifstream file(FixturePath(), std::ios::binary);
    ASSERT_TRUE(file) << "no kept image at " << FixturePath();
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int32_t width = 0, height = 0;
    const uint8_t* kept = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false);
    ASSERT_NE(kept, nullptr) << Image_LastError();
    ASSERT_EQ(width, kWindowWidth);
    ASSERT_EQ(height, kWindowHeight);

    // Every pixel counts; the message says how far and where the first
    // difference lies, to tell a shifted picture from a changed blend.
    int differing = 0, first = -1, largest = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        const int d = std::abs(int(picture[i]) - int(kept[i]));
        if (d == 0)
            continue;
        ++differing;
        largest = std::max(largest, d);
        if (first < 0)
            first = int(i / 4);
    }
    Image_FreeDecoded();
    EXPECT_EQ(differing, 0) << "largest channel difference " << largest << ", first at (" << first % kWindowWidth
                            << ", " << first / kWindowWidth << ")";

    // The kept picture really is letterboxed: the 25 columns each side of
    // the 200 x 150 surface are one plain colour, which the surface's edge
    // columns are not.
    const auto pixel = [&picture](int x, int y) {
        const uint8_t* p = &picture[(size_t(y) * kWindowWidth + x) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    };
    const uint32_t bar = pixel(0, 0);
    int barPixels = 0, edgePixels = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x : {0, 24, kWindowWidth - 25, kWindowWidth - 1})
            barPixels += pixel(x, y) == bar;
        for (int x : {25, kWindowWidth - 26})
            edgePixels += pixel(x, y) == bar;
    }
    EXPECT_EQ(barPixels, 4 * kWindowHeight);
    EXPECT_LT(edgePixels, kWindowHeight / 4);
}

}  // namespace sprite_scene_test
