// Window positions taken into the room through the recorded view ports:
// the topmost view that holds the point wins, a point no view holds maps
// through the lowest view tried, and without views the window is scaled
// onto the room; on a GL device, the letterboxed application surface of a
// large window with the ports the room drawing records.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <initializer_list>

#include "run/InputTestSupport.h"
#include "runner/data/GameHeader.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/AppSurface.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Room.h"
#include "runner/run/InputState.h"
#include "runner/run/MouseMapping.h"

namespace {

class MouseMappingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 200 x 100 window without an application surface onto a
        // 400 x 400 room of the legacy object model. View 0 shows its own
        // port; view 1, whose port overlaps it from x 50, shows the room
        // from (1000, 0) at half size.
        GameHeader.newObjectModel = false;
        Graphics_SetScreenSize(200, 100);
        room.width = room.height = 400;
        room.enableViews = true;
        room.views[0].enabled = room.views[1].enabled = true;
        Room_SetCurrent(&room);
        Window_ResetViewPorts();
        Window_SetViewPort(0, 0, 0, 100, 100, 0, 0, 100, 100, 0, -1, -1);
        Window_SetViewPort(1, 50, 0, 100, 100, 1000, 0, 50, 50, 0, -1, -1);
    }

    void TearDown() override
    {
        Room_SetCurrent(nullptr);
        Window_ResetViewPorts();
        IO_Step = IO_StepState{};
    }

    CRoom room;
};

TEST_F(MouseMappingTest, TheTopmostViewHoldingThePointMapsIt)
{
    struct Case {
        const char* what;
        int32_t windowX, windowY;
        int32_t roomX, roomY;
    } cases[] = {
        {"only view 0 holds it", 20, 20, 20, 20},
        {"both hold it: view 1 wins", 60, 20, 1005, 10},
        {"neither holds it: through view 0, tried last", 180, 90, 180, 90},
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        Window_WindowToRoom(c.windowX, c.windowY, &x, &y);
        EXPECT_EQ(x, c.roomX) << c.what;
        EXPECT_EQ(y, c.roomY) << c.what;
    }
}

TEST_F(MouseMappingTest, ViewsThatDrawElsewhereOrAreOffLeaveTheWindowScaledOntoTheRoom)
{
    room.views[1].enabled = false;
    Window_SetViewPort(0, 0, 0, 100, 100, 0, 0, 100, 100, 0, 3, -1);  // into a surface
    int32_t x = -1, y = -1;
    Window_WindowToRoom(20, 20, &x, &y);
    EXPECT_EQ(x, 40);  // 400 / 200
    EXPECT_EQ(y, 80);  // 400 / 100
    Window_ClearViewPort(1);
    EXPECT_FALSE(Window_WindowToView(1, 20, 20, &x, &y)) << "a cleared slot maps nothing";
    EXPECT_EQ(x, 40);
}

TEST_F(MouseMappingTest, DevicesReadTheirStepPosition)
{
    IO_Step.windowX[0] = 60;
    IO_Step.windowY[0] = 20;
    IO_Step.windowX[2] = 20;
    IO_Step.windowY[2] = 20;
    EXPECT_EQ(Device_MouseRoomX(0), 1005);
    EXPECT_EQ(Device_MouseRoomY(0), 10);
    EXPECT_EQ(Device_MouseRoomX(2), 20);
    EXPECT_EQ(Device_MouseRoomX(IO_DEVICE_COUNT), 0);
    Room_SetCurrent(nullptr);  // without a room: the window position itself
    EXPECT_EQ(Device_MouseRoomX(0), 60);
    EXPECT_EQ(Device_MouseRoomY(0), 20);
}

}  // namespace

namespace {

TEST_F(MouseMappingTest, TheViewAtAPointIsTheTopmostHoldingItOrNone)
{
    EXPECT_EQ(Window_ViewAtPoint(20, 20), 0);
    EXPECT_EQ(Window_ViewAtPoint(60, 20), 1) << "the higher slot wins";
    EXPECT_EQ(Window_ViewAtPoint(180, 90), -1) << "while the mapping still goes through view 0";
    room.views[1].enabled = false;
    EXPECT_EQ(Window_ViewAtPoint(60, 20), 0);
}

TEST_F(MouseMappingTest, RoomPositionsGoBackToTheWindowThroughAView)
{
    int32_t x = 0, y = 0;
    Window_RoomToWindowPos(1, 1005.0f, 10.0f, &x, &y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 20);
    Window_RoomToWindowPos(7, 12.4f, 12.6f, &x, &y);
    EXPECT_EQ(x, 12) << "an inactive slot leaves the rounded room position";
    EXPECT_EQ(y, 13);
    // A view turned by 90 degrees about its centre.
    Window_SetViewPort(2, 0, 0, 100, 100, 0, 0, 100, 100, 90, -1, -1);
    Window_RoomToWindowPos(2, 75.0f, 50.0f, &x, &y);
    int32_t backX = 0, backY = 0;
    Window_WindowToView(2, x, y, &backX, &backY);
    EXPECT_EQ(backX, 75);
    EXPECT_EQ(backY, 50);
}

}  // namespace

namespace {

// The ports as the room drawing records them on a GL device: a 1,920 x
// 1,080 window showing the application surface letterboxed (the game's
// keep-aspect flag), rooms of the newer object model seen through cameras.
class LetterboxMappingTest : public ::testing::Test {
protected:
    static constexpr int kWindowWidth = 1920, kWindowHeight = 1080;

    void SetUp() override
    {
        KeepVideoUp();
        if (HasFatalFailure()) return;
        window_ = SDL_CreateWindow("letterbox", 0, 0, kWindowWidth, kWindowHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(Graphics_Init(window_, kWindowWidth, kWindowHeight, 0));
        ASSERT_TRUE(Start_Frame());
        GameHeader.newObjectModel = true;
        GameHeader.infoFlags = DisplayFlag_KeepAspect;
        AppSurface = AppSurfaceState{};
        Camera_CreateDefault();
        Window_ResetViewPorts();
        Room_SetCurrent(&room_);
    }

    void TearDown() override
    {
        Room_SetCurrent(nullptr);
        Window_ResetViewPorts();
        CameraManager.FreeAll();
        Camera_DefaultId = -1;
        Surface_FreeAll();
        Surface_SetApplicationSurface(-1);
        AppSurface = AppSurfaceState{};
        GameHeader_Reset();
        Texture_FreeAll();
        Graphics_Shutdown();
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
    }

    // A room of `width` x `height` drawn once into a surface of the
    // header's window size, with views of (room x, port x, width) each the
    // room's height tall.
    void DrawRoomWithViews(int32_t width, int32_t height, int32_t surfaceWidth, int32_t surfaceHeight,
                           std::initializer_list<std::array<int32_t, 3>> views)
    {
        GameHeader.windowWidth = uint32_t(surfaceWidth);
        GameHeader.windowHeight = uint32_t(surfaceHeight);
        room_.width = width;
        room_.height = height;
        room_.enableViews = true;
        int32_t slot = 0;
        for (const auto& [viewX, portX, w] : views) {
            RoomView& v = room_.views[slot++];
            v.enabled = true;
            v.viewX = float(viewX);
            v.viewW = float(w);
            v.viewH = float(height);
            v.portX = portX;
            v.portW = w;
            v.portH = height;
            v.cameraId = CameraManager.CreateFromView(&v)->GetID();
        }
        DrawRoom();
        ASSERT_EQ(Surface_GetWidth(Surface_GetApplicationSurface()), surfaceWidth);
    }

    CRoom room_;
    SDL_Window* window_ = nullptr;
};

TEST_F(LetterboxMappingTest, TheWindowsEdgesMapOntoTheRoomsEdges)
{
    // 569 x 320 is a hair wider than the window: the bars above and below
    // come to less than a pixel and are none.
    DrawRoomWithViews(569, 320, 569, 320, {{0, 0, 569}});
    struct Case {
        const char* what;
        int32_t windowX, windowY, roomX, roomY;
    } cases[] = {
        {"top left", 0, 0, 0, 0},
        {"the window's last pixel is the room's last", kWindowWidth - 1, kWindowHeight - 1, 568, 319},
        {"the centre", 960, 540, 284, 160},
        {"past the right edge", kWindowWidth + 3, 540, 569, 160},
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        Window_WindowToRoom(c.windowX, c.windowY, &x, &y);
        EXPECT_EQ(x, c.roomX) << c.what;
        EXPECT_EQ(y, c.roomY) << c.what;
    }
}

TEST_F(LetterboxMappingTest, ContainmentIgnoresTheLetterboxSoAViewIsChosenByTheUnshiftedPoint)
{
    // A square 320 x 320 surface between bars 420 pixels wide. View 0 shows
    // room x 0..159 in the surface's left half, view 1 room x 1,000..1,159
    // in its right half. The mapping takes the bar off; the test of which
    // view holds the point does not, so it looks 420 window pixels (142
    // surface pixels) further right than the point is shown.
    DrawRoomWithViews(2000, 320, 320, 320, {{0, 0, 160}, {1000, 160, 160}});
    struct Case {
        const char* what;
        int32_t windowX;
        int32_t view;   // Window_ViewAtPoint
        int32_t roomX;  // Window_WindowToRoom
    } cases[] = {
        {"shown in view 0, tested in view 0", 480, 0, 17},
        // Surface x -124, then + 0.5 and cut toward zero.
        {"the left bar maps left of view 0's room", 0, 0, -123},
        {"shown in view 0 at surface x 88, tested in view 1", 720, 1, 928},
        {"shown in view 1 at surface x 290, tested in no view: through view 0", 1400, -1, 290},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Window_ViewAtPoint(c.windowX, 540), c.view) << c.what;
        int32_t x = 0, y = 0;
        Window_WindowToRoom(c.windowX, 540, &x, &y);
        EXPECT_EQ(x, c.roomX) << c.what;
        EXPECT_EQ(y, 160) << c.what;
    }
}

}  // namespace
