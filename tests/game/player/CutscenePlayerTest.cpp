// The intro's character in room `intro` of the built game: it stands on the
// intro's tiles, ignores every key until the timeline's last moment hands
// it over, is then steered and wraps across the view, keeps the frame time
// at a 60th of a second, ignores the pause, and ends the intro exactly once
// when it is more than 25 pixels below the screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/game/common/PlayingGame.h"
#include "tests/game/common/UndrawnFrames.h"

GAME_BUILTIN(object_get_parent)
GAME_BUILTIN(object_is_ancestor)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(sprite_get_name)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(timeline_index)
GAME_BUILTIN_VARIABLE(timeline_position)
GAME_BUILTIN_VARIABLE(timeline_running)

namespace player_test {
namespace {

constexpr double kViewWidth = 569;
constexpr double kScreenBottom = 320;
constexpr double kLastMoment = 450;  // the timeline's step that hands the character over

class CutscenePlayerTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        game::Set(First(obj::o_SaveData), gv::charName, "Biker");
        GoTo(rm::intro);
        hero_ = First(obj::o_CutscenePlayer);
        ASSERT_NE(hero_, nullptr);
        // The intro is read from its objects, never from the screen: the
        // hundreds of frames of its timeline step without draw events.
        undrawn_.emplace();
    }

    int Count(int object) const { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }
    bool Exists(int object) const { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }
    std::string Sprite() const
    {
        return game::Call(bi::sprite_get_name, hero_, hero_, {game::Get(hero_, bv::sprite_index)}).Text();
    }
    // The timeline's last moment, as it acts on the character.
    void HandOver() const
    {
        game::Set(hero_, gv::mDrawArrows, 1);
        game::Set(hero_, gv::mPlayerControlled, 1);
    }
    // A second of frames: it drops from where the room put it onto the
    // ground and stands.
    void Settle()
    {
        for (int i = 0; i < 60; ++i)
            Frame();
    }

    CInstance* hero_ = nullptr;
    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(CutscenePlayerTest, IsNoPlayerAndAlwaysThePlayerCharacterRunningTheIntro)
{
    EXPECT_EQ(game::Call(bi::object_get_parent, nullptr, nullptr, {obj::o_CutscenePlayer}).Real(), -1);
    EXPECT_FALSE(game::Call(bi::object_is_ancestor, nullptr, nullptr, {obj::o_CutscenePlayer, obj::o_Player}).Bool());
    EXPECT_FALSE(Exists(obj::o_Player)) << "o_Player's queries do not find it";
    EXPECT_EQ(Text(hero_, gv::mCharacterName), "Player") << "whatever the save selects";
    EXPECT_EQ(game::Get(hero_, bv::timeline_index).Real(), tl::tl_intro);
    EXPECT_TRUE(game::Get(hero_, bv::timeline_running).Bool());
    EXPECT_EQ(Real(hero_, gv::mPlayerControlled), 0);
    EXPECT_EQ(Count(obj::o_PlayerHitBox), 1);
    Settle();
    EXPECT_GE(Real(hero_, bv::y), 239) << "standing on the intro's tiles";
    EXPECT_LT(Real(hero_, bv::y), 240);
    EXPECT_EQ(Sprite().rfind("s_Player_", 0), 0u) << Sprite();
}

TEST_F(CutscenePlayerTest, ItsStepHoldsTheFrameTimeAtASixtiethUntilTheNextBeginStep)
{
    Frame();
    EXPECT_EQ(game::Global(gv::dt).Real(), 0.0166666666666667);
    // The pause stops the game's time, not the intro's.
    game::SetGlobal(gv::pause, 1);
    Frame();
    EXPECT_EQ(game::Global(gv::dt).Real(), 0.0166666666666667);
    game::Set(hero_, gv::rightPressed, 1);  // as the timeline's second moment sets it
    const double from = Real(hero_, bv::x);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_GT(Real(hero_, bv::x), from) << "it runs while the game is paused";
    EXPECT_EQ(Real(hero_, gv::mInternalPaused), 0);
}

TEST_F(CutscenePlayerTest, KeysAreIgnoredUntilTheLastMomentThenItIsSteered)
{
    Settle();
    const double start = Real(hero_, bv::x);
    KeyDown(SDLK_LEFT);
    KeyDown(SDLK_a);
    // The timeline's own moments run it right and stop it; the held keys
    // never take it left.
    double furthest = start;
    while (game::Get(hero_, bv::timeline_position).Real() < kLastMoment - 1) {
        Frame();
        ASSERT_EQ(Real(hero_, gv::leftPressed), 0);
        ASSERT_GE(Real(hero_, bv::x), furthest) << "at step " << game::Get(hero_, bv::timeline_position).Real();
        furthest = Real(hero_, bv::x);
    }
    const double handedOverAt = furthest;
    KeyUp(SDLK_a);
    HandOver();
    Frame();
    EXPECT_EQ(Real(hero_, gv::leftPressed), 1);
    EXPECT_EQ(Real(hero_, gv::mState), 1) << "the first end step asks for the run";
    Frame();
    Frame();
    EXPECT_LT(Real(hero_, bv::x), handedOverAt);
    EXPECT_EQ(game::Get(hero_, bv::image_xscale).Real(), -1);
    KeyUp(SDLK_LEFT);
    Frame();
}

TEST_F(CutscenePlayerTest, WrapsAcrossTheViewOnlyWhileSteered)
{
    Settle();
    const struct {
        double from, to;
    } cases[] = {{kViewWidth + 0.5, 0.5}, {kViewWidth, kViewWidth}, {-0.5, kViewWidth - 0.5}, {100, 100}};
    for (const bool steered : {false, true}) {
        game::Set(hero_, gv::mPlayerControlled, steered);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(steered) + " from " + std::to_string(c.from));
            game::Set(hero_, bv::x, c.from);
            game::Set(hero_, gv::mCurrSpeedX, 0);
            game::Set(hero_, gv::rightPressed, 0);  // the timeline's run to the right
            Frame();
            EXPECT_DOUBLE_EQ(Real(hero_, bv::x), steered ? c.to : c.from);
        }
    }
}

TEST_F(CutscenePlayerTest, TheIntroEndsOnceMoreThan25PixelsBelowTheScreen)
{
    Settle();
    CInstance* save = First(obj::o_SaveData);
    game::Set(save, gv::playCutscene, 1);
    // Held where it is: frozen, it neither moves nor falls.
    game::Set(hero_, gv::mState, 4);
    game::Set(hero_, gv::mInnerState, 1);
    game::Set(hero_, bv::y, kScreenBottom + 25);
    Frame();
    ASSERT_EQ(First(obj::o_CutscenePlayer), hero_) << "exactly 25 below: not yet";
    EXPECT_FALSE(Exists(obj::o_IntroTransition));

    game::Set(hero_, bv::y, kScreenBottom + 25.0001);
    Frame();
    EXPECT_EQ(First(obj::o_CutscenePlayer), nullptr) << "gone at once, its event run to its end";
    EXPECT_EQ(Count(obj::o_IntroTransition), 1);
    EXPECT_EQ(Count(obj::o_PlayerHitBox), 0) << "its hit box with it";
    EXPECT_EQ(Real(save, gv::playCutscene), 0) << "not played at the next start";
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Count(obj::o_IntroTransition), 1) << "once";
}

TEST_F(CutscenePlayerTest, SteeredIntoTheBrokenGroundItFallsOutAndEndsTheIntro)
{
    Settle();
    HandOver();
    // The fourth moment breaks the stretch of ground on its own layer.
    for (const int tile : {obj::o_IntroTileGreen, obj::o_IntroTileGreenTop})
        game::Call(bi::instance_destroy, nullptr, nullptr, {tile});
    game::Set(hero_, bv::x, 360);
    int frames = 0;
    while (First(obj::o_CutscenePlayer) != nullptr && frames < 240) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(First(obj::o_CutscenePlayer), nullptr) << "fell out of the screen";
    EXPECT_EQ(Count(obj::o_IntroTransition), 1);
}

}  // namespace
}  // namespace player_test
