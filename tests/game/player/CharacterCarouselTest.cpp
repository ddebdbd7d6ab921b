// The select screen's carousel on the built game, keys as SDL events and
// 60 steps a second: held directions move after the 0.3 s start-up lock,
// at once, again 0.5 s later, five times 0.2 s apart, then every 0.1 s;
// both ends wrap with the far character sliding in from one place outside
// the centre; the row closes a third of the gap each step; nothing moves
// while an unlock or a menu is on; the selected sprite grows one step
// after the state request.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/player/CharacterSelection.h"
#include "tests/game/player/SelectScreenGame.h"

GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace player_test {
namespace {

class CharacterCarouselTest : public SelectScreenGame {
protected:
    // The steps (counted from 1 after entering) at which the selection
    // changed, and the indexes it went to, over `steps` steps.
    struct Moves {
        std::vector<int> at;
        std::vector<int> to;
    };
    Moves Watch(int steps, int first = 1)
    {
        Moves moves;
        for (int s = first; s < first + steps; ++s) {
            const double before = Index();
            Step();
            if (Index() != before) {
                moves.at.push_back(s);
                moves.to.push_back(int(Index()));
            }
        }
        return moves;
    }

    double HomeX(int index) { return game::Get(Carousel(), gv::mSpritesX, index).Real(); }
};

TEST_F(CharacterCarouselTest, TheRowStartsCentredOnTheCurrentCharacter)
{
    Unlock("Kong");
    Current("Kong");
    Enter();
    EXPECT_EQ(Index(), 7);
    EXPECT_EQ(Real(Carousel(), gv::mHorizontalSpan), 975);
    EXPECT_EQ(Real(Carousel(), gv::mFocusOffsetX), Centre() - HomeX(7)) << "no slide at the start";
    Step();
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(HomeX(i), 75 * i) << "the carousel stands at x 0";
        EXPECT_NEAR(Real(Sprite(i), bv::x), Centre() + 75 * (i - 7), 1e-4) << i;
        EXPECT_EQ(Real(Sprite(i), gv::mState), i == 7 ? 0 : 1) << i;
        EXPECT_EQ(Real(Sprite(i), gv::mLocked), (i == 0 || i == 7) ? 0 : 1) << i;
    }
    Steps(20);
    EXPECT_DOUBLE_EQ(Real(Sprite(7), bv::image_xscale), 3);
    EXPECT_DOUBLE_EQ(Real(Sprite(7), bv::image_yscale), 3);
    EXPECT_DOUBLE_EQ(Real(Sprite(6), bv::image_xscale), 1);
    EXPECT_EQ(Text(First(obj::o_CharacterName), gv::mCaption), "KONG");
}

TEST_F(CharacterCarouselTest, ACurrentCharacterTheRowLacksSelectsNoneAndLeavesTheCaptionEmpty)
{
    Current("Tallow");
    Enter();
    Step();
    EXPECT_EQ(Index(), 0);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(Real(Sprite(i), gv::mState), 1) << i;
    EXPECT_EQ(Text(First(obj::o_CharacterName), gv::mCaption), "");
}

TEST_F(CharacterCarouselTest, AHeldDirectionRepeatsAfterHalfASecondThenFasterAndWraps)
{
    const struct {
        SDL_Keycode keys[2];
        int step;  // the index change of one move
    } cases[] = {
        {{SDLK_RIGHT}, 1}, {{SDLK_d}, 1}, {{SDLK_LEFT}, -1}, {{SDLK_a}, -1}, {{SDLK_LEFT, SDLK_RIGHT}, 1},
    };
    // 0.3 s of lock, then 0, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.6, 1.7, 1.8 s.
    const std::vector<int> expectedAt = {18, 48, 60, 72, 84, 96, 108, 114, 120, 126};
    for (const auto& c : cases) {
        Enter();
        for (SDL_Keycode key : c.keys)
            if (key != 0)
                KeyDown(key);
        const Moves moves = Watch(126);
        EXPECT_EQ(moves.at, expectedAt) << SDL_GetKeyName(c.keys[0]);
        std::vector<int> expectedTo;
        for (int n = 1; n <= int(expectedAt.size()); ++n)
            expectedTo.push_back(((n * c.step) % 13 + 13) % 13);
        EXPECT_EQ(moves.to, expectedTo) << SDL_GetKeyName(c.keys[0]);
        for (SDL_Keycode key : c.keys)
            if (key != 0)
                KeyUp(key);
        Step();
    }
}

TEST_F(CharacterCarouselTest, ReleasingBothDirectionsMakesTheNextPressMoveAtOnce)
{
    Enter();
    Steps(20);
    KeyDown(SDLK_RIGHT);
    EXPECT_EQ(Watch(31).at, (std::vector<int>{1, 31}));
    KeyUp(SDLK_RIGHT);
    Step();
    EXPECT_EQ(Index(), 2);
    KeyDown(SDLK_RIGHT);
    EXPECT_EQ(Watch(31).at, (std::vector<int>{1, 31})) << "the first wait is 0.5 s again";
}

TEST_F(CharacterCarouselTest, PastEitherEndTheFarCharacterSlidesInFromOnePlaceOutside)
{
    const struct {
        const char* current;
        SDL_Keycode key;
        int arrives;
        double from;  // where it starts, from the centre
    } cases[] = {
        {"Motoko", SDLK_RIGHT, 0, 75},
        {"Player", SDLK_LEFT, 12, -75},
    };
    for (const auto& c : cases) {
        Unlock(c.current);
        Current(c.current);
        Enter();
        Steps(17);
        KeyDown(c.key);
        Step();
        KeyUp(c.key);
        ASSERT_EQ(Index(), c.arrives) << c.current;
        EXPECT_DOUBLE_EQ(Real(Carousel(), gv::mTargetFocusOffsetX), Centre() - HomeX(c.arrives));
        // Each step the row is placed, then closes a third of the gap.
        double gap = c.from;
        for (int s = 0; s < 4; ++s) {
            Step();
            EXPECT_NEAR(Real(Sprite(c.arrives), bv::x), Centre() + gap, 1e-4) << c.current << " step " << s;
            gap -= gap * 20 / 60;
        }
    }
}

TEST_F(CharacterCarouselTest, AStateRequestIsCarriedOutAtTheSpritesNextStep)
{
    Enter();
    Steps(17);
    KeyDown(SDLK_RIGHT);
    Step();
    KeyUp(SDLK_RIGHT);
    ASSERT_EQ(Index(), 1);
    // The sprites step after the carousel that made them. Leaving
    // "selected" enters "unselected" in the same step; the other way
    // round, the entry waits for the sprite's next step.
    EXPECT_EQ(Real(Sprite(0), gv::mState), 1);
    EXPECT_EQ(Real(Sprite(0), gv::mInnerState), 1);
    EXPECT_EQ(Real(Sprite(1), gv::mState), 0);
    EXPECT_EQ(Real(Sprite(1), gv::mInnerState), 0);
    Step();
    EXPECT_EQ(Real(Sprite(1), gv::mInnerState), 1);
    EXPECT_DOUBLE_EQ(Real(Sprite(1), bv::image_xscale), 1) << "the grow tween starts from the scale reached";
    Steps(20);
    EXPECT_DOUBLE_EQ(Real(Sprite(1), bv::image_xscale), 3);
    EXPECT_DOUBLE_EQ(Real(Sprite(1), bv::image_yscale), 3);
    EXPECT_DOUBLE_EQ(Real(Sprite(0), bv::image_xscale), 1);
}

TEST_F(CharacterCarouselTest, TheLockRunsOnGameTimeTheRepeatOnRealTime)
{
    Enter();
    KeyDown(SDLK_RIGHT);
    for (int i = 0; i < 40; ++i)
        Step(1.0 / 60, 0);
    EXPECT_EQ(Index(), 0) << "paused from the start: still locked";
    KeyUp(SDLK_RIGHT);
    Steps(20);
    // Paused once the lock is over: the moves keep their times, the row
    // stands still.
    const double focus = Real(Carousel(), gv::mFocusOffsetX);
    KeyDown(SDLK_RIGHT);
    std::vector<int> at;
    for (int s = 1; s <= 31; ++s) {
        const double before = Index();
        Step(1.0 / 60, 0);
        if (Index() != before)
            at.push_back(s);
    }
    EXPECT_EQ(at, (std::vector<int>{1, 31}));
    EXPECT_EQ(Real(Carousel(), gv::mFocusOffsetX), focus);
}

TEST_F(CharacterCarouselTest, NothingMovesWhileAnUnlockOrAMenuIsOn)
{
    for (const int blocker : {obj::o_UIContainer, obj::o_UnlockAnimation}) {
        Coins(0);
        Enter();
        Steps(20);
        const double clock = Real(Carousel(), gv::mInputElapsed);
        Create(blocker);
        KeyDown(SDLK_RIGHT);
        Steps(30);
        EXPECT_EQ(Index(), 0) << blocker;
        EXPECT_EQ(Real(Carousel(), gv::mInputElapsed), clock) << "the input clock stands still";
        game::Call(bi::instance_destroy, nullptr, nullptr, {blocker});
        Step();
        EXPECT_EQ(Index(), 1) << blocker;
        KeyUp(SDLK_RIGHT);
        Step();
    }
}

}  // namespace
}  // namespace player_test
