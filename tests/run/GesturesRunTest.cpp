// Touch gestures from SDL mouse and finger events pushed between the
// frames of a started game, with fixed steps of 1/60 s: taps and their
// count, the drag that holding becomes, a flick, a pinch and a rotation
// across the 0-degree direction, each seen by the instance under it with
// `event_data` holding the gesture's map.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/CallBuiltin.h"
#include "runner/object/Instance.h"
#include "runner/platform/DesktopQueries.h"
#include "runner/platform/Window.h"
#include "runner/support/DataStructures.h"
#include "tests/run/StartedGame.h"

namespace {

using ::testing::ElementsAre;

// Window and room side in pixels; finger positions are divided by it to give SDL's 0 to 1
// coordinates.
constexpr int kWindow = 200;

// One gesture event seen by o_pad, in the frame counted by g_frame.
struct SeenGesture {
    int frame;
    int sub;
    double value;  // the map's value of the key the sub-number is read by
};

std::vector<SeenGesture> g_seen;
// Frame counter: SetUp's settling frame is frame 0, and each later frame raises it before running,
// so the first test frame is 1.
int g_frame = 0;

double MapValue(const char* key)
{
    // Reads from the map of the gesture being handled, which the instance sees as event_data.
    return BuiltinNumber("ds_map_find_value", {NumberArg(AsyncLoadMap.eventData), TextArg(key)});
}

const char* KeyOf(int sub)
{
    // Sub 0 is the tap, 4 the drag end with its flick flag, 6 to 9 the pinch events and 10 to 12
    // the rotation events; the others read the raw x position.
    switch (sub) {
    case 0: return "tapcount";
    case 4: return "isflick";
    case 6:
    case 7:
    case 8:
    case 9: return "relativescale";
    case 10:
    case 11:
    case 12: return "relativeangle";
    default: return "rawposX";
    }
}

template <int Sub>
void OnGesture(CInstance*, CInstance*)
{
    // Each sub gets its own instantiation, so the record knows which gesture event ran.
    g_seen.push_back({g_frame, Sub, MapValue(KeyOf(Sub))});
}

template <int... Subs>
std::vector<CompiledFunctionPair> Handlers(std::integer_sequence<int, Subs...>)
{
    // The names are static so their c_str pointers stay valid after this returns; indexing by Subs
    // works because the sequence runs 0 to 12.
    static const std::string names[] = {("kwl_Object_o_pad_Gesture_" + std::to_string(Subs))...};
    return {CompiledFunctionPair(names[Subs].c_str(), OnGesture<Subs>)...};
}

// One 200 x 200 room filled by o_pad, whose box covers it, with a handler
// for each of the thirteen gesture events.
datafile::DataFileDesc PadGame()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = kWindow;
    desc.header.windowHeight = kWindow;
    desc.header.gameSpeed = 60.0f;
    desc.header.lastInstanceId = 100010;
    // The sprite's box covers the whole room, so every touch lands on the one instance.
    desc.sprites = {datafile::SpriteDesc{.name = "spr_pad", .width = kWindow, .height = kWindow, .bboxMode = 1,
                                         .collisionKind = 0}};
    datafile::ObjectDesc pad;
    pad.name = "o_pad";
    pad.sprite = 0;
    for (int sub = 0; sub <= 12; ++sub) {
        desc.code.push_back({.name = "kwl_Object_o_pad_Gesture_" + std::to_string(sub)});
        // Gesture event type 13 with code index equal to sub, since the code entries are pushed in
        // the same order.
        pad.events.push_back({13, sub, uint32_t(sub)});
    }
    desc.objects = {pad};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = kWindow;
    room.height = kWindow;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    return desc;
}

class GesturesRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        g_frame = 0;
        // One frame lets start-up settle, and whatever it recorded is dropped.
        game_.Start(PadGame(), Handlers(std::make_integer_sequence<int, 13>()));
        game_.Frames(1);
        g_seen.clear();
    }

    void Frame()
    {
        // The counter is raised before the frame so handlers running in it record the new number.
        ++g_frame;
        game_.Frames(1);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    static void Push(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static void Mouse(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = SDLWindow_Id();
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = SDLWindow_Id();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        Push(event);
    }
    // The pointer moves first so the press happens at the given point.
    static void MouseDown(int x, int y)
    {
        Mouse(SDL_MOUSEMOTION, x, y);
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    }
    static void MouseUp(int x, int y) { Mouse(SDL_MOUSEBUTTONUP, x, y); }

    static void Finger(Uint32 type, SDL_FingerID finger, double x, double y)
    {
        SDL_Event event{};
        event.type = type;
        // All fingers share one touch device; only the finger id tells them apart.
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.x = float(x / kWindow);
        event.tfinger.y = float(y / kWindow);
        event.tfinger.windowID = SDLWindow_Id();
        Push(event);
    }

    std::vector<int> Subs() const
    {
        std::vector<int> subs;
        for (const SeenGesture& seen : g_seen)
            subs.push_back(seen.sub);
        return subs;
    }

    const SeenGesture* Find(int sub, int nth = 0) const
    {
        // The count is decremented on each match, so nth = 0 gives the first match and 1 the
        // second.
        for (const SeenGesture& seen : g_seen)
            if (seen.sub == sub && nth-- == 0)
                return &seen;
        return nullptr;
    }

    // Window pixels of `inches` on this screen.
    static int Pixels(double inches) { return int(std::ceil(inches * Desktop_DpiX())); }

    StartedGame game_;
};

TEST_F(GesturesRunTest, AQuickClickTapsOnceAndASecondClickSoonAfterCountsTwoAndDoubleTaps)
{
    // Press in frame 1 and release in frame 2, so the tap lands in frame 2.
    MouseDown(50, 50);
    Frame();
    MouseUp(50, 50);
    Frame();
    ASSERT_THAT(Subs(), ElementsAre(0)) << "one tap, in the step that sees the release";
    EXPECT_EQ(g_seen[0].value, 1.0) << "tapcount";
    EXPECT_EQ(g_seen[0].frame, 2);
    // Pressed again 1/60 s after that tap, and released.
    MouseDown(51, 50);
    Frame();
    MouseUp(51, 50);
    Frame();
    ASSERT_THAT(Subs(), ElementsAre(0, 0, 1));
    EXPECT_EQ(g_seen[1].value, 2.0) << "tapcount";
    EXPECT_EQ(g_seen[1].frame, g_seen[2].frame) << "the tap and the double tap come in the same step";
    Frames(10);
    EXPECT_EQ(g_seen.size(), 3u) << "nothing more once the double-tap time has passed";
}

TEST_F(GesturesRunTest, HoldingStillPastTheDragTimeStartsADragWithoutATap)
{
    MouseDown(60, 60);
    // Nine frames at 1/60 s are 0.15 s with no event yet; two more, about 0.18 s in all, start a
    // drag.
    Frames(9);  // 0.15 s: still undecided
    EXPECT_TRUE(g_seen.empty());
    Frames(2);
    ASSERT_THAT(Subs(), ElementsAre(2));
    MouseUp(60, 60);
    Frame();
    ASSERT_THAT(Subs(), ElementsAre(2, 4)) << "a slow release ends the drag without a flick";
    EXPECT_EQ(g_seen[1].value, 0.0) << "isflick";
}

TEST_F(GesturesRunTest, AFastMoveReleasedGivesDragEndWithIsflickAndAFlickInTheSameStep)
{
    MouseDown(20, 100);
    Frame();
    // Three tenths of an inch per frame, more than the drag distance in one step and fast enough
    // to count as a flick when released.
    const int step = Pixels(0.1) * 3;
    Mouse(SDL_MOUSEMOTION, 20 + step, 100);
    Frame();  // past the drag distance in one step: a drag
    Mouse(SDL_MOUSEMOTION, 20 + 2 * step, 100);
    Frame();
    MouseUp(20 + 2 * step, 100);
    Frame();
    ASSERT_THAT(Subs(), ElementsAre(2, 3, 4, 5));
    EXPECT_EQ(Find(4)->value, 1.0) << "isflick";
    EXPECT_EQ(Find(4)->frame, Find(5)->frame);
}

TEST_F(GesturesRunTest, TwoTouchesMovingApartPinchOutAndEndWhenLifted)
{
    // Each finger moves a tenth of an inch plus 2 pixels per move, so the gap grows by twice that
    // each time.
    const int d = Pixels(0.1) + 2;
    Finger(SDL_FINGERDOWN, 1, 80, 100);
    Finger(SDL_FINGERDOWN, 2, 120, 100);
    Frame();
    Finger(SDL_FINGERMOTION, 1, 80 - d, 100);
    Finger(SDL_FINGERMOTION, 2, 120 + d, 100);
    Frame();  // the movement is seen: a pinch is detected
    Frame();  // its first update: pinch start
    Finger(SDL_FINGERMOTION, 1, 80 - 2 * d, 100);
    Finger(SDL_FINGERMOTION, 2, 120 + 2 * d, 100);
    Frame();
    Finger(SDL_FINGERUP, 1, 80 - 2 * d, 100);
    Finger(SDL_FINGERUP, 2, 120 + 2 * d, 100);
    Frame();
    // Expected order: pinch start with scale 1, then pinch out with scale above 1, then pinch end;
    // pinch in never comes.
    const SeenGesture* start = Find(6);
    const SeenGesture* out = Find(8);
    const SeenGesture* end = Find(9);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(start->value, 1.0);
    EXPECT_GT(out->value, 1.0) << "relativescale";
    EXPECT_LT(start->frame, out->frame);
    EXPECT_LT(out->frame, end->frame);
    EXPECT_EQ(Find(7), nullptr) << "no pinch in";
}

TEST_F(GesturesRunTest, ARotationAcrossTheZeroDirectionTurnsBySmallSteps)
{
    const double radius = 40.0, stepDegrees = 3.0;
    const auto place = [&](Uint32 type, double degrees) {
        // 57.29578 degrees per radian; the two fingers sit opposite each other on a circle of
        // radius 40 around the room's centre, so their gap stays 80.
        const double a = degrees / 57.29578;
        Finger(type, 1, 100 - radius * std::cos(a), 100 - radius * std::sin(a));
        Finger(type, 2, 100 + radius * std::cos(a), 100 + radius * std::sin(a));
    };
    place(SDL_FINGERDOWN, -30.0);
    Frame();
    // About twenty moves of 3 degrees, from -30 to 30, crossing 0 degrees on the way.
    for (double degrees = -30.0 + stepDegrees; degrees <= 30.0; degrees += stepDegrees) {
        place(SDL_FINGERMOTION, degrees);
        Frame();
    }
    place(SDL_FINGERUP, 30.0);
    Frame();
    ASSERT_NE(Find(10), nullptr) << "rotate start";
    ASSERT_NE(Find(12), nullptr) << "rotate end";
    int rotating = 0;
    for (const SeenGesture& seen : g_seen) {
        if (seen.sub != 11)
            continue;
        ++rotating;
        // Each rotating update should report one step of about 3 degrees, either way, even as the
        // direction crosses 0.
        EXPECT_NEAR(std::fabs(seen.value), stepDegrees, 0.5) << "frame " << seen.frame;
    }
    EXPECT_GE(rotating, 5) << "the turn went on after the start, across 0 degrees";
    // The gap between the fingers never changes, so no pinch starts.
    EXPECT_EQ(Find(6), nullptr) << "turning is no pinch";
}

}  // namespace
