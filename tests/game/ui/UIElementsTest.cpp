// Menu entrances through the real start-up, at a fixed step of 1/60 s: the
// elements slide in 0.1 s apart, each shown as its slide begins, and the
// container turns active when the last has landed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/UIElements.h"
#include "runner/object/InstanceList.h"
#include "tests/game/common/PlayingGame.h"

// Each GAME_BUILTIN_VARIABLE line makes one built-in variable reachable as bv::, here id and
// visible, which the tests read on the container and its elements.
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(visible)

namespace {

// One fixed step, matching the --fixed-step flag given in SetUp; every step number in these tests
// is counted in these units.
constexpr double kStep = 1.0 / 60;

// The first step at whose end `seconds` have passed.
int StepAt(double seconds) { return int(std::ceil(seconds / kStep - 1e-6)); }

// The fixture boots the game with fixed steps, moves to room temp and makes one o_UIContainer,
// reset to state 0, that each test fills with elements.
class UIElementsTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        // Assigned before PlayingGame::SetUp so that the start-up is made with a fixed step; the
        // StepAt arithmetic below depends on every Frame lasting kStep.
        extraArgs_ = {"--fixed-step"};
        PlayingGame::SetUp();
        Start();
        GoTo(rm::temp);
        container_ = Create(obj::o_UIContainer);
        // The container starts with -4 in place of an element list and at state 0; add_ui_element
        // then fills mUIElements by index, as the first test reads back.
        game::Set(container_, gv::mUIElements, -4);
        game::Set(container_, gv::mState, 0);
    }

    // Adds `count` o_UIButton elements through add_ui_element, element i at offset (10 i, 20 i),
    // so i = 2 gives (20, 40), and answers their instances in the order they were added.
    std::vector<CInstance*> AddElements(int count)
    {
        std::vector<CInstance*> made;
        for (int i = 0; i < count; ++i) {
            // The script answers the new element's id; its arguments are the container, the object
            // and the x and y offsets.
            const int32_t id = game::Run(kwl_Script_add_ui_element, nullptr, nullptr,
                                         {Id(container_), obj::o_UIButton, 10 * i, 20 * i})
                                   .Int();
            // The container shows these two each step.
            game::SetOf(id, gv::mIdleSprite, spr::spr_126);
            game::SetOf(id, gv::mSelectedSprite, spr::spr_127);
            // Looked up again by id so the tests can read the element directly; a null here fails
            // the first test's ASSERT_NE.
            made.push_back(Instance_FindById(id));
        }
        return made;
    }

    static game::Value Id(CInstance* instance) { return game::Get(instance, bv::id); }

    CInstance* container_ = nullptr;
};

// Adding only registers an element: it stays hidden until start_ui, and its id and offsets sit at
// its adding index in the container's three parallel arrays.
TEST_F(UIElementsTest, ElementsAreMadeHiddenWithTheirOffsetsInOrder)
{
    const std::vector<CInstance*> elements = AddElements(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(elements[i], nullptr);
        EXPECT_FALSE(game::Get(elements[i], bv::visible).Bool());
        EXPECT_TRUE(game::Equal(game::Get(container_, gv::mUIElements, i), Id(elements[i])));
        EXPECT_EQ(game::Get(container_, gv::mUIElementsX, i).Real(), 10 * i);
        EXPECT_EQ(game::Get(container_, gv::mUIElementsY, i).Real(), 20 * i);
    }
}

TEST_F(UIElementsTest, ThreeElementsShowAtTheirDelaysAndTheContainerWakesAfterTheLastLands)
{
    const std::vector<CInstance*> elements = AddElements(3);
    // The first slide begins after 0.01 s and each later one 0.1 s after the one before; every
    // element's offset is set to 26 inside the call.
    game::Run(kwl_Script_start_ui, nullptr, nullptr, {Id(container_), 0.01});
    for (CInstance* element : elements)
        EXPECT_EQ(game::Get(element, gv::mOffset).Real(), 26);

    // With kStep at 1/60: 0.01 s gives ceil(0.6) = step 1, 0.11 s gives ceil(6.6) = 7, and 0.21 s
    // gives ceil(12.6) = 13.
    const int shown[] = {StepAt(0.01), StepAt(0.11), StepAt(0.21)};
    // 0.41 s is 0.2 s after the last slide begins, step ceil(24.6) = 25; the loop runs two steps
    // past it to check that the state stays at 1.
    const int active = StepAt(0.41);
    for (int step = 1; step <= active + 2; ++step) {
        Frame();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(game::Get(elements[i], bv::visible).Bool(), step >= shown[i]) << "element " << i << " step " << step;
        EXPECT_EQ(game::Get(container_, gv::mState).Real(), step >= active ? 1 : 0) << "step " << step;
    }
    for (CInstance* element : elements)
        EXPECT_EQ(game::Get(element, gv::mOffset).Real(), 0) << "landed in place";
}

// With a delay of zero, the first slide starts inside the start_ui call, so no later step shows
// that element; a container that has no elements stays at state 0.
TEST_F(UIElementsTest, AFirstDelayOfZeroNeverShowsTheFirstElementAndAnEmptyContainerNeverWakes)
{
    const std::vector<CInstance*> elements = AddElements(2);
    game::Run(kwl_Script_start_ui, nullptr, nullptr, {Id(container_), 0});
    // A second container, reset in the same way as the fixture's, but given no elements.
    CInstance* empty = Create(obj::o_UIContainer);
    game::Set(empty, gv::mUIElements, -4);
    game::Set(empty, gv::mState, 0);
    game::Run(kwl_Script_start_ui, nullptr, nullptr, {Id(empty), 0.01});
    // Runs a full second, StepAt(1.0) = 60 steps, which is long enough for both containers to have
    // finished.
    for (int step = 0; step < StepAt(1.0); ++step)
        Frame();
    EXPECT_FALSE(game::Get(elements[0], bv::visible).Bool()) << "its slide starts inside the call";
    EXPECT_TRUE(game::Get(elements[1], bv::visible).Bool());
    EXPECT_EQ(game::Get(container_, gv::mState).Real(), 1);
    EXPECT_EQ(game::Get(empty, gv::mState).Real(), 0);
}

// start_bouncing animates h: it holds until the 0.25 s delay is over, then grows from near zero
// past oH and comes back to rest at oH.
TEST_F(UIElementsTest, BouncingGrowsTheHeightFromZeroToItsRestAfterItsDelay)
{
    CInstance* label = Create(obj::o_UIContainer);
    game::Set(label, gv::oH, 1.5);
    game::Set(label, gv::h, 1.5);
    game::Run(kwl_Script_start_bouncing, nullptr, nullptr, {Id(label), 0.25});
    // StepAt(0.25) is exactly 15, so the first 14 steps must leave h at 1.5.
    for (int step = 0; step < StepAt(0.25) - 1; ++step) {
        Frame();
        EXPECT_EQ(game::Get(label, gv::h).Real(), 1.5) << "nothing is set before the delay runs out";
    }
    Frame();
    Frame();
    EXPECT_LT(game::Get(label, gv::h).Real(), 0.5) << "starts from zero height";
    double highest = 0;
    // Another StepAt(0.75) + 1 = 46 steps, keeping the peak to see the overshoot past 1.5.
    for (int step = 0; step < StepAt(0.75) + 1; ++step) {
        Frame();
        highest = std::max(highest, game::Get(label, gv::h).Real());
    }
    EXPECT_GT(highest, 1.5) << "an elastic overshoot";
    EXPECT_DOUBLE_EQ(game::Get(label, gv::h).Real(), 1.5);
}

}  // namespace
