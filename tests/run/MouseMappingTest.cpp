// Window positions taken into the room through the recorded view ports:
// the topmost view that holds the point wins, a point no view holds maps
// through the lowest view tried, and without views the window is scaled
// onto the room.
#include <gtest/gtest.h>

#include "runner/data/GameHeader.h"
#include "runner/graphics/Transform.h"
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
