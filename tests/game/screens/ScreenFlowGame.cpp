/*
 * Gives the screen-flow tests a game started with a fixed step and helpers built on the game's own
 * builtins. Rooms are entered through GoTo and Frame from the base class, waiting out the opening
 * wipe; EnterPlayRoom builds on Enter. Instances are made, found by id, counted and destroyed
 * through the game's instance builtins. Each screen helper grabs a new picture of the screen and
 * frees it before returning.
 */
#include "tests/game/screens/ScreenFlowGame.h"

#include <algorithm>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/InstanceList.h"
#include "runner/run/RoomSwitch.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(id)

namespace screen_flow_test {

void ScreenFlowGame::SetUp()
{
    extraArgs_ = {"--fixed-step"};
    PlayingGame::SetUp();
    Start();
}

void ScreenFlowGame::Enter(int room)
{
    GoTo(room);
    // Waits at most 120 frames and stops as soon as no opening wipe is left; the assert below
    // fails the test if one outlasts them.
    for (int step = 0; step < 120 && Count(obj::o_TransitionIn) > 0; ++step)
        Frame();
    ASSERT_EQ(Count(obj::o_TransitionIn), 0) << "the opening wipe never went";
}

void ScreenFlowGame::EnterPlayRoom()
{
    Enter(rm::game);
    game::CallScript(scr::pause_scrolling, nullptr, nullptr, {1});
    // The false flag skips these objects' destroy events, leaving a still room where tests can
    // place their own instances.
    for (const int object : {obj::o_PlatformSpawner, obj::o_Scrollables, obj::o_Player, obj::o_BaseTile,
                             obj::o_GameStartLabel})
        game::Call(bi::instance_destroy, nullptr, nullptr, {object, false});
    // Cleared so the instances left behind keep stepping.
    game::SetGlobal(gv::pause, 0);
    // The distance counter's start, where its own code does not set it.
    if (CInstance* counter = First(obj::o_DistanceCounter))
        for (const CodeVariableRef* metres : {&gv::mBottomMeters, &gv::mPlayerMeters})
            if (game::Get(counter, *metres).IsUndefined())
                game::Set(counter, *metres, 0);
}

CInstance* ScreenFlowGame::Make(int object, double x, double y)
{
    CInstance* made = Command_InstanceCreate(object, float(x), float(y));
    EXPECT_NE(made, nullptr) << object;
    return made;
}

double ScreenFlowGame::Id(CInstance* instance) { return game::Get(instance, bv::id).Real(); }

CInstance* ScreenFlowGame::Live(double id)
{
    // Checked first, so a destroyed id yields nullptr instead of a lookup.
    if (!game::Call(bi::instance_exists, nullptr, nullptr, {id}).Bool())
        return nullptr;
    return Instance_FindById(int32_t(id));
}

int ScreenFlowGame::Count(int object)
{
    return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int();
}

std::vector<CInstance*> ScreenFlowGame::All(int object)
{
    std::vector<CInstance*> all;
    const int count = Count(object);
    // Each index below the count is turned into an id by instance_find, then into its instance.
    for (int i = 0; i < count; ++i)
        all.push_back(Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, i}).Int()));
    return all;
}

void ScreenFlowGame::Destroy(int object) { game::Call(bi::instance_destroy, nullptr, nullptr, {object}); }

int ScreenFlowGame::Room() { return Run_CurrentRoomIndex; }

// The transition tests add these up to measure how long a tween has run.
double ScreenFlowGame::Step() { return game::Global(gv::dt2).Real(); }

double ScreenFlowGame::GameStep() { return game::Global(gv::dt).Real(); }

double ScreenFlowGame::Script(int script, std::initializer_list<game::Value> args)
{
    // Called from an instance, as the game's own callers are (some scripts
    // read built-in variables of their caller).
    CInstance* caller = First(obj::o_GlobalVars);
    return game::CallScript(script, caller, caller, args).Real();
}

int ScreenFlowGame::NotBlack(int left, int top, int right, int bottom)
{
    int32_t width = 0, height = 0;
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    // -1 tells a failed grab apart from an all-black screen, which gives 0.
    if (pixels == nullptr)
        return -1;
    int lit = 0;
    // The box is clamped to the screen: only its on-screen part is counted, and a box wholly off
    // screen gives 0.
    for (int row = std::max(top, 0); row <= std::min(bottom, height - 1); ++row)
        for (int column = std::max(left, 0); column <= std::min(right, width - 1); ++column) {
            const uint8_t* p = pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
            // A pixel is lit when any of its first three bytes is nonzero; the fourth is ignored.
            lit += (p[0] | p[1] | p[2]) != 0;
        }
    MemoryManager_Free(pixels);
    return lit;
}

int ScreenFlowGame::ScreenWidth()
{
    int32_t width = 0, height = 0;
    // The whole screen is grabbed only to learn its size.
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    MemoryManager_Free(pixels);
    return width;
}

int ScreenFlowGame::ScreenHeight()
{
    int32_t width = 0, height = 0;
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    MemoryManager_Free(pixels);
    return height;
}

}  // namespace screen_flow_test
