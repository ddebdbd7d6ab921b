// Moving a menu's selection with held directions, through the real start-up
// at a fixed step and over a paused game: a move at once, the next after
// 0.5 s, five more 0.2 s apart, then every 0.1 s, wrapping at both ends.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/GamePause.h"
#include "game/screens/UIElements.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/ui/MenuTestSupport.h"

GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kEqualWithin = 0.00001;

class UIContainerTest : public menu_test::MenuTest {
protected:
    // Three text entries below (100, 100); with `wait`, their entrance is
    // over and the game paused, as a menu over a paused run stands.
    CInstance* Menu(bool wait = true)
    {
        CInstance* container = Create(obj::o_UIContainer);
        game::Set(container, bv::x, 100);
        game::Set(container, bv::y, 100);
        const game::Value id = game::Get(container, bv::id);
        for (int i = 0; i < 3; ++i)
            game::Run(kwl_Script_add_ui_element, nullptr, nullptr, {id, obj::o_UITextButton, 0, 35 * i});
        game::Run(kwl_Script_start_ui, nullptr, nullptr, {id, 0.01});
        if (wait) {
            UntilActive(container);
            game::Run(kwl_Script_game_pause, nullptr, nullptr, {1});
        }
        return container;
    }

    static int Active(CInstance* container) { return game::Get(container, gv::mActiveIndex).Int(); }
};

TEST_F(UIContainerTest, AHeldDirectionMovesOnEachIntervalAndWrapsOverAPausedGame)
{
    struct Case {
        std::vector<SDL_Keycode> held;
        int direction;  // the way the selection goes
    };
    const Case cases[] = {{{SDLK_DOWN}, 1}, {{SDLK_UP}, -1}, {{SDLK_DOWN, SDLK_UP}, -1}, {{SDLK_s}, 1}};
    // The waits after each move, in seconds: the first after 0.5, five
    // after 0.2, the rest after 0.1.
    const double waits[] = {0.5, 0.2, 0.2, 0.2, 0.2, 0.2, 0.1, 0.1, 0.1, 0.1};
    const game_test::UndrawnFrames undrawn;  // the selection is read, not its pixels
    for (const Case& c : cases) {
        CInstance* container = Menu();
        for (const SDL_Keycode key : c.held)
            KeyDown(key);
        Frame();
        ASSERT_EQ(Active(container), (3 + c.direction) % 3) << "the first move comes at once";
        const double dt = game::Global(gv::dt2).Real();
        ASSERT_GT(dt, 0);
        for (const double wait : waits) {
            const int before = Active(container);
            int steps = 0;
            while (Active(container) == before && steps < 100) {
                Frame();
                ++steps;
            }
            EXPECT_EQ(Active(container), (before + 3 + c.direction) % 3);
            // The move comes in the first step at whose end the wait has run.
            EXPECT_GE(steps * dt, wait - kEqualWithin) << "wait " << wait;
            EXPECT_LT((steps - 1) * dt, wait - kEqualWithin) << "wait " << wait;
            EXPECT_EQ(game::Global(gv::dt).Real(), 0) << "the game stays paused";
        }
        const int held = Active(container);
        for (const SDL_Keycode key : c.held)
            KeyUp(key);
        Frame();
        EXPECT_EQ(Active(container), held);
        KeyDown(c.held.front());
        Frame();
        EXPECT_NE(Active(container), held) << "pressed again: a move at once";
        KeyUp(c.held.front());
        Frame();
        game::Run(kwl_Script_game_pause, nullptr, nullptr, {0});
        Destroy(container);
    }
}

TEST_F(UIContainerTest, WhileComingInTheMenuIgnoresDirectionsAndHighlightsItsFirstEntry)
{
    CInstance* container = Menu(false);
    game::Set(container, gv::mActiveIndex, 2);
    KeyDown(SDLK_DOWN);
    for (int step = 0; step < 10; ++step)
        Frame();
    EXPECT_EQ(Active(container), 2);
    for (int i = 0; i < 3; ++i) {
        CInstance* entry = Element(container, i);
        EXPECT_EQ(game::Get(entry, bv::x).Real(), 100);
        EXPECT_EQ(game::Get(entry, bv::y).Real(), 100 + 35 * i);
        EXPECT_EQ(game::Get(entry, bv::sprite_index).Real(), i == 0 ? spr::spr_127 : spr::spr_126) << i;
    }
    KeyUp(SDLK_DOWN);
    UntilActive(container);
    Frame();
    EXPECT_EQ(game::Get(Element(container, 0), bv::sprite_index).Real(), spr::spr_126);
    EXPECT_EQ(game::Get(Element(container, 2), bv::sprite_index).Real(), spr::spr_127) << "active: the selection shows";
}

TEST_F(UIContainerTest, ARoomChangeUnderWayFreezesTheMenu)
{
    CInstance* container = Menu();
    Create(obj::o_TransitionOut);
    game::Set(container, bv::x, 200);
    KeyDown(SDLK_DOWN);
    for (int step = 0; step < 30; ++step)
        Frame();
    EXPECT_EQ(Active(container), 0);
    EXPECT_EQ(game::Get(Element(container, 1), bv::x).Real(), 100) << "entries are not placed either";
}

// Nothing to place, highlight or select: the menu must not read an entry
// it does not have, inactive or active, with the directions held.
TEST_F(UIContainerTest, AMenuWithoutEntriesStepsAndDrawsWithoutReadingOne)
{
    for (const int state : {0, 1}) {
        CInstance* container = Create(obj::o_UIContainer);
        game::Set(container, gv::mState, state);
        KeyDown(SDLK_DOWN);
        KeyDown(SDLK_UP);
        Error_Occurred = false;
        for (int step = 0; step < 40; ++step)
            Frame();
        KeyUp(SDLK_DOWN);
        KeyUp(SDLK_UP);
        Frame();
        EXPECT_FALSE(Error_Occurred) << "state " << state;
        EXPECT_FALSE(Error_FatalShown) << "state " << state;
        EXPECT_EQ(Active(container), 0) << "state " << state;
        EXPECT_GT(game::Get(container, gv::mIndicatorElapsed).Real(), 0.5) << "state " << state;
        Destroy(container);
    }
}

TEST_F(UIContainerTest, AnEntrysBumpFallsBelowAPixelInItsNinthStep)
{
    CInstance* container = Menu();
    CInstance* entry = Element(container, 1);
    game::Set(entry, gv::mAnimatedOffset, 5);
    for (int step = 1; step <= 9; ++step) {
        Frame();
        const double bump = game::Get(entry, gv::mAnimatedOffset).Real();
        if (step < 9)
            EXPECT_GE(bump, 1) << "step " << step;
        else
            EXPECT_LT(bump, 1);
    }
}

// How many pixels of the box differ from its top-left one.
int MarkedPixels(int left, int top, int right, int bottom)
{
    int32_t width = 0, height = 0;
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    if (pixels == nullptr)
        return -1;
    auto at = [&](int column, int row) { return pixels + (size_t(row) * size_t(width) + size_t(column)) * 4; };
    const uint8_t* ground = at(left, top);
    int marked = 0;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            marked += std::memcmp(at(column, row), ground, 3) != 0;
    MemoryManager_Free(pixels);
    return marked;
}

// The room's letterbox band ends inside the boxes looked at: it is taken
// away.
TEST_F(UIContainerTest, TheIndicatorSwaysBesideTheSelectionOnlyOnceTheMenuIsActive)
{
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_Letterbox});
    CInstance* container = Menu(false);
    Frame();
    // 70 left of the selected entry, swaying 4 either way; the entries
    // themselves reach 55 to the left.
    EXPECT_EQ(MarkedPixels(100 - 84, 100 - 10, 100 - 58, 100 + 10), 0) << "no indicator while coming in";
    UntilActive(container);
    Press(SDLK_DOWN);
    Frame();
    EXPECT_EQ(MarkedPixels(100 - 84, 100 - 10, 100 - 58, 100 + 10), 0) << "it left the first entry";
    EXPECT_GT(MarkedPixels(100 - 84, 135 - 10, 100 - 58, 135 + 10), 20) << "beside the second entry";
}

}  // namespace
