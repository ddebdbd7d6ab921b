// The title in room `title` of the built game: its pieces by locale group,
// the drop-in with one beep per first-word piece but the first and one boom,
// the flash, prompt and music once per visit, the delayed bounces that keep
// a piece's size until their delay ends, the quit question only once the
// title shows, and the ways on to the character selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/object/InstanceList.h"
#include "tests/game/screens/ScreenGame.h"

GAME_BUILTIN(sprite_get_name)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace {

class TitleScreenTest : public ScreenGame {
protected:
    void SetUp() override
    {
        ScreenGame::SetUp();
        StartFixed();
    }

    void Enter()
    {
        EnterTitle();
        title_ = First(obj::o_Title);
        ASSERT_NE(title_, nullptr);
    }

    int Parts() const { return int(Real(title_, gv::mTitleParts)); }
    CInstance* Piece(int i) const
    {
        return Instance_FindById(game::Get(title_, gv::mTitlePieces, i).Int());
    }
    double Bounces(int i) const { return Real(Piece(i), gv::bounceCount); }
    std::string SpriteOf(int i) const
    {
        return game::Call(bi::sprite_get_name, nullptr, nullptr, {game::Get(Piece(i), bv::sprite_index)}).Text();
    }
    // The next frame starts a new bounce cycle.
    void NextCycle() { game::Set(title_, gv::mElapsed, 4); }

    CInstance* title_ = nullptr;
};

TEST_F(TitleScreenTest, PiecesFollowTheLocaleGroup)
{
    const struct {
        int localeIndex;  // into the text manager's locales
        int parts;
        const char* first;
        const char* second;
    } cases[] = {{0, 7, "s_vantish", "s_quorblers"},      {3, 7, "s_vantish", "s_quorblers"},
                 {2, 7, "s_vantish", "s_quorblers"},      {8, 2, "s_vantish_cn", "s_quorblers_cn"},
                 {9, 2, "s_vantish_tw", "s_quorblers_tw"}, {10, 2, "s_vantish_jp", "s_quorblers_jp"},
                 {11, 4, "s_vantish_kr", "s_quorblers_kr"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.localeIndex);
        game::SetOf(obj::o_TextManager, gv::localeIndex, k.localeIndex);
        Enter();
        ASSERT_EQ(Parts(), k.parts);
        EXPECT_EQ(Count(obj::o_BouncingObj), k.parts + 1);
        for (int i = 0; i < k.parts; ++i) {
            EXPECT_EQ(SpriteOf(i), k.first + std::to_string(i));
            EXPECT_EQ(Real(Piece(i), bv::x), 569 / 2.0);
            EXPECT_EQ(Real(Piece(i), bv::y), 80);
            EXPECT_EQ(Real(Piece(i), gv::oH), 2);
            EXPECT_EQ(Real(Piece(i), gv::mShine), 1);
        }
        EXPECT_EQ(SpriteOf(k.parts), k.second);
        EXPECT_EQ(Real(Piece(k.parts), bv::y), 130);
        EXPECT_EQ(Real(Piece(k.parts), bv::depth), Real(Piece(0), bv::depth) - 1) << "the second word in front";
    }
}

TEST_F(TitleScreenTest, FirstCycleBeepsSixTimesBoomsOnceAndShowsTheTitleOnce)
{
    Enter();
    const int32_t mark = SoundMark();
    std::vector<int> began(8, -1);
    int shownAt = -1;
    for (int frame = 1; frame <= 60; ++frame) {
        Frame();
        for (int i = 0; i < 8; ++i)
            if (began[i] < 0 && Bounces(i) > 0)
                began[i] = frame;
        if (shownAt < 0 && Real(title_, gv::mMusicPlayed) == 1)
            shownAt = frame;
        if (shownAt < 0) {
            EXPECT_EQ(Count(obj::o_FlashingStartGameLabel), 0);
        }
    }
    EXPECT_EQ(began[0], -1) << "the undelayed first piece raises no play event";
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(began[i] - began[i - 1], 3) << "0.05 s apart, piece " << i;
    EXPECT_EQ(began[7] - began[1], 21) << "the second word 0.4 s into the cycle";
    EXPECT_EQ(shownAt, began[7]) << "in the Step of the frame the second word began";
    // The title music is started on a voice of its own, once.
    const int32_t music = game::GetOf(obj::o_MusicMan, gv::mMusicID).Int();
    EXPECT_GT(music, mark);
    EXPECT_EQ(SoundMark() - mark, 6 + 1 + 1 + 1) << "six beeps, one boom, the music and the mark";

    // Two more cycles: silent, the title shown once, the pieces counted on.
    for (int cycle = 0; cycle < 2; ++cycle) {
        NextCycle();
        Frames(60);
    }
    EXPECT_EQ(SoundMark() - mark, 6 + 1 + 1 + 2);
    EXPECT_EQ(game::GetOf(obj::o_MusicMan, gv::mMusicID).Int(), music) << "the same track plays on";
    EXPECT_EQ(Count(obj::o_FlashingStartGameLabel), 1);
    EXPECT_EQ(Bounces(0), 0);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(Bounces(i), 3) << i;
}

TEST_F(TitleScreenTest, ADelayedBounceKeepsThePieceUntilItsDelayRunsOut)
{
    Enter();
    Frames(90);
    ASSERT_NEAR(Real(Piece(6), gv::h), 2, 1e-9) << "at rest";
    NextCycle();
    Frame();
    EXPECT_LT(Real(Piece(0), gv::h), 0.5) << "the undelayed piece starts again at once";
    // Piece 6 waits 0.3 s: no start value, no play event before that.
    const int waited = FramesUntil([&] { return Real(Piece(6), gv::h) != 2; }, 40);
    EXPECT_GE(waited, 17);
    EXPECT_LE(waited, 19);
    EXPECT_EQ(Bounces(6), 2);
}

TEST_F(TitleScreenTest, BackAsksToQuitOnlyOnceTheTitleShows)
{
    Enter();
    Frames(5);
    KeyDown(SDLK_ESCAPE);
    Frame();
    KeyUp(SDLK_ESCAPE);
    Frame();
    EXPECT_EQ(Count(obj::o_UIQuitContainer), 0) << "before the flash";
    Frames(30);
    ASSERT_EQ(Real(title_, gv::mMusicPlayed), 1);
    for (int press = 0; press < 2; ++press) {
        KeyDown(SDLK_ESCAPE);
        Frame();
        KeyUp(SDLK_ESCAPE);
        Frame();
    }
    EXPECT_EQ(Count(obj::o_UIQuitContainer), 1);
}

TEST_F(TitleScreenTest, ConfirmLeadsOnWhileThePromptAppears)
{
    Enter();
    FramesUntil([&] { return Real(title_, gv::mMusicPlayed) == 1; }, 60);
    // The prompt has only just been made.
    KeyDown(SDLK_RETURN);
    Frame();
    KeyUp(SDLK_RETURN);
    Frame();
    ASSERT_EQ(Count(obj::o_TransitionOut), 1);
    EXPECT_EQ(game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(), rm::charselect);
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

TEST_F(TitleScreenTest, ThePlayButtonStartsOneWayToTheCharacterSelection)
{
    Enter();
    double rx = 0, ry = 0;
    Tap(284, 192, &rx, &ry);
    ASSERT_NEAR(rx, 284, 1) << "one window pixel to one room pixel";
    ASSERT_NEAR(ry, 192, 1);
    ASSERT_EQ(Count(obj::o_TransitionOut), 1);
    EXPECT_EQ(game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(), rm::charselect);
    Tap(284, 192);
    EXPECT_EQ(Count(obj::o_TransitionOut), 1) << "a second press adds nothing";
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

// The title's words drawn in the room through their first cycle: the first
// word's pieces at (284.5, 80), 32 x 32 at scale 2, the second word at
// (284.5, 130), 128 x 32 at scale 2, over the dark backdrop and then over
// the room's own ground.
TEST_F(TitleScreenTest, TheWordsShowWhereTheTitleStands)
{
    const Rgb backdrop{20, 20, 20}, ground{24, 56, 88};
    const auto differs = [](Rgb p, Rgb from) { return p.r != from.r || p.g != from.g || p.b != from.b; };
    Enter();
    Frames(10);
    ASSERT_EQ(Real(title_, gv::mMusicPlayed), 0);
    Grab();
    EXPECT_TRUE(differs(At(284, 80), backdrop)) << "the first word drops in over the backdrop";
    EXPECT_EQ(CountOf(backdrop, 160, 125, 408, 140, 0), 249 * 16) << "the second word has not begun";

    Frames(60);
    ASSERT_EQ(Real(title_, gv::mMusicPlayed), 1);
    Grab();
    // At rest: the first word's letters around (284, 80), the stem of its
    // middle letter there.
    for (const int y : {66, 80, 94})
        EXPECT_TRUE(differs(At(284, y), ground)) << y;
    EXPECT_EQ(CountOf(ground, 284, 40, 284, 44, 0), 5) << "nothing above the first word";
    // The second word, 256 x 64 around (284, 130), in front of the first.
    EXPECT_LT(CountOf(ground, 160, 100, 408, 160, 0), 249 * 61 * 3 / 4) << "its letters cover the box";
    EXPECT_EQ(CountOf(ground, 140, 100, 150, 160, 0), 11 * 61) << "nothing left of the second word";
    EXPECT_EQ(CountOf(ground, 420, 100, 430, 160, 0), 11 * 61) << "nothing right of it";
}

}  // namespace
}  // namespace screens_test
