// The defeat sequence of a beaten boss through the real main loop in fixed
// steps of 1/60 s, each stage made by the test as the controller makes it:
// the world slowing to a standstill before the white screen while the boss
// darkens to black, the pan of the tail to the screen centre on real time
// while the game is paused (also when there is nothing to pan), the
// explosions from the tail to the head with the closing blast on real
// time, and the end of the level or the way to the ending room; and the picture of the white play area with the
// boss's black silhouette.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/run/RoomSwitch.h"
#include "runner/sound/AudioEngine.h"
#include "tests/game/bosses/FixedStepGame.h"
#include "tests/game/common/UndrawnFrames.h"

GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(audio_get_name)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace boss_test {
namespace {

class BossDefeatTest : public FixedStepGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        StartFixed();
        EnterPlayRoom();
        game::Call(bi::random_set_seed, nullptr, nullptr, {11});
        // The stages are read from their objects (the boss's and the white
        // screen's draw events only draw): their frames step undrawn, all
        // but the picture's.
        undrawn_.emplace();
    }

    static double Script(int script) { return game::CallScript(script, nullptr, nullptr).Real(); }
    static double CentreX() { return Script(scr::get_screencenter_x); }
    static double CentreY() { return Script(scr::get_screencenter_y); }

    // Every o_BossDebris now live, by id.
    static std::vector<CInstance*> Debris()
    {
        std::vector<CInstance*> pieces;
        const int count = Count(obj::o_BossDebris);
        for (int i = 0; i < count; ++i)
            pieces.push_back(Instance_FindById(
                game::Call(bi::instance_find, nullptr, nullptr, {obj::o_BossDebris, i}).Int()));
        return pieces;
    }

    static bool Visible(CInstance* instance) { return game::Get(instance, bv::visible).Bool(); }

    std::optional<game_test::UndrawnFrames> undrawn_;
};

TEST_F(BossDefeatTest, WorldSlowsToAStandstillWhileTheScreenTurnsWhite)
{
    CInstance* player = Create(obj::o_Player);
    Body(3, 100, 100);
    CInstance* jaw = First(obj::o_BossJawL);
    CInstance* stage = Create(obj::o_BossPauseWorld);
    EXPECT_EQ(Real(player, gv::mState), 4);
    EXPECT_EQ(Real(player, gv::mInnerState), 0);
    CInstance* white = First(obj::o_WhiteScreen);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(Real(white, bv::image_alpha), 0);
    EXPECT_EQ(Real(white, bv::depth), -11);
    EXPECT_EQ(Real(jaw, bv::depth), -13) << "drawn in front of the white screen";
    EXPECT_EQ(Real(Segments()[0], bv::depth), -13);
    EXPECT_EQ(Real(First(obj::o_BossHead), bv::depth), -14);

    const int32_t stageId = game::Get(stage, bv::id).Int();
    double real = 0;
    double modifier = 1;
    bool standstill = false;
    double blackAt = -1;
    int frames = 0;
    while (game::Call(bi::instance_exists, nullptr, nullptr, {stageId}).Bool() && frames < 400) {
        Frame();
        ++frames;
        const double dt2 = Global(gv::dt2);
        real += dt2;
        modifier -= dt2 / 2;
        if (modifier <= 0) {
            modifier = 1;
            standstill = true;
        }
        ASSERT_NEAR(Global(gv::dtModifier), modifier, 1e-9) << real;
        ASSERT_NEAR(Real(white, bv::image_alpha), real / 2, 1e-5) << "kept in single precision";
        ASSERT_NEAR(Real(jaw, gv::mColorVal), std::max(0.0, 255 - 200 * real), 1e-9);
        if (blackAt < 0 && Real(jaw, gv::mColorVal) == 0)
            blackAt = real;
    }
    EXPECT_TRUE(standstill) << "the world was slowed to nothing";
    EXPECT_GE(real, 2 - 1e-9) << "the stage ends when the white screen is opaque";
    EXPECT_LT(real, 2 + 2 * Global(gv::dt2));
    EXPECT_GE(blackAt, 1.275);
    EXPECT_LT(blackAt, 1.275 + Global(gv::dt2)) << "black after 1.275 s";
    Frames(30);
    EXPECT_GT(Real(white, bv::image_alpha), 1.2) << "the fade is never clamped";
    EXPECT_EQ(Real(jaw, bv::image_blend), 0) << "a black silhouette";
}

// The pan runs while the game is paused: its tweens count real frame time
// and end on their destinations, so the stage ends however far it goes,
// and at once when the tail is already centred.
TEST_F(BossDefeatTest, PanBringsTheTailToTheCentreWhilePaused)
{
    const struct {
        const char* name;
        double dx;  // the tail from the screen centre
        double dy;
        int frames;  // 0: as the distance gives
    } cases[] = {{"far", 70, -30, 0}, {"centred", 0, 0, 1}, {"only below", 0, 50, 1}};
    // The view held still: a shake (the room's own run may start one) moves
    // the screen centre the pan aims at.
    game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_CameraMan});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::SetGlobal(gv::pause, 1);
        constexpr int kSegments = 10;
        const double tailX = CentreX() + c.dx;
        const double tailY = CentreY() + c.dy;
        CInstance* boss = Body(kSegments, tailX, tailY - 20 * (kSegments - 1));
        const std::vector<CInstance*> segments = Segments();
        CInstance* stage = Create(obj::o_BossCamPanToTail);
        const int32_t stageId = game::Get(stage, bv::id).Int();
        const double duration = std::hypot(c.dx, c.dy) / 350;
        double real = 0;
        int frames = 0;
        double left = std::hypot(c.dx, c.dy);  // horizontally, before the last frame
        double leftBefore = left;
        while (game::Call(bi::instance_exists, nullptr, nullptr, {stageId}).Bool() && frames < 600) {
            Frame();
            ++frames;
            real += Global(gv::dt2);
            // Ease out: the offset covers t(2 - t) of the way at the share t
            // of the duration.
            const double share = duration > 0 ? std::min(1.0, real / duration) : 1;
            const double eased = share * (2 - share);
            for (size_t i = 0; i < segments.size(); ++i) {
                ASSERT_NEAR(Real(segments[i], bv::x), tailX - eased * c.dx, 1e-4) << i;
                ASSERT_NEAR(Real(segments[i], bv::y), tailY - 20 * (kSegments - 1 - double(i)) - eased * c.dy, 1e-4);
            }
            ASSERT_NEAR(Real(boss, bv::x), tailX - eased * c.dx, 1e-4);
            leftBefore = left;
            left = std::fabs(c.dx) * (1 - eased);
        }
        if (c.frames > 0) {
            EXPECT_EQ(frames, c.frames);
        } else {
            EXPECT_LT(left, 0.01) << "ends once within 0.01 horizontally";
            EXPECT_GE(leftBefore, 0.01) << "and not before";
            EXPECT_LE(real, duration + 1e-9) << "350 px/s on average";
        }
        EXPECT_NEAR(Real(segments.back(), bv::x), CentreX(), 0.01);
        if (c.dy != 0 && c.frames == 0) {
            EXPECT_NEAR(Real(segments.back(), bv::y), CentreY(), 0.01);
        }
        game::SetGlobal(gv::pause, 0);
    }
}

TEST_F(BossDefeatTest, SegmentsExplodeFromTheTailThenTheHead)
{
    for (const int segmentCount : {10, 1}) {
        SCOPED_TRACE(segmentCount);
        Body(segmentCount, CentreX(), CentreY() - 60);
        const std::vector<CInstance*> segments = Segments();
        CInstance* stage = Create(obj::o_BossNodeDeath);
        const int32_t stageId = game::Get(stage, bv::id).Int();
        std::set<int32_t> seen;
        for (CInstance* piece : Debris())
            seen.insert(game::Get(piece, bv::id).Int());
        int explosions = 0;
        double real = 0;  // since the stage began: the k-th explosion comes once 0.15 (k - 1) s have passed
        int frames = 0;
        std::vector<int32_t> headPieces;
        while (game::Call(bi::instance_exists, nullptr, nullptr, {stageId}).Bool() && frames < 400) {
            Frame();
            ++frames;
            real += Global(gv::dt2);
            std::vector<int32_t> fresh;
            for (CInstance* piece : Debris()) {
                const int32_t pieceId = game::Get(piece, bv::id).Int();
                if (seen.insert(pieceId).second)
                    fresh.push_back(pieceId);
            }
            if (fresh.empty())
                continue;
            ++explosions;
            // Script comparisons: within 0.00001 counts as reached.
            if (explosions == 1) {
                EXPECT_EQ(frames, 1) << "the first in the first step";
            } else {
                EXPECT_GE(real, 0.15 * (explosions - 1) - 1e-5) << explosions;
                EXPECT_LT(real - Global(gv::dt2), 0.15 * (explosions - 1) - 1e-5 + 1e-9) << explosions;
            }
            if (explosions < segmentCount) {
                ASSERT_EQ(fresh.size(), 1u) << "one explosion a step";
                EXPECT_EQ(game::GetOf(fresh[0], bv::sprite_index).Real(), spr::spr_177);
                EXPECT_NEAR(Real(stage, gv::mPitch), 1 + 0.0125 * explosions, 1e-9);
                EXPECT_FALSE(Visible(segments[segmentCount - explosions])) << "from the tail";
                EXPECT_TRUE(Visible(segments[segmentCount - explosions - 1]));
            } else {
                headPieces = fresh;
            }
        }
        EXPECT_EQ(explosions, segmentCount) << "n - 1 segments and the head";
        ASSERT_EQ(headPieces.size(), 3u);
        const int expected[] = {spr::spr_182, spr::spr_184, spr::spr_185};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(game::GetOf(headPieces[i], bv::sprite_index).Real(), expected[i]) << i;
        for (CInstance* segment : segments)
            EXPECT_FALSE(Visible(segment));
        for (const int object : {obj::o_BossHead, obj::o_BossJawL, obj::o_BossJawR})
            EXPECT_FALSE(Visible(First(object))) << object;
    }
}

TEST_F(BossDefeatTest, LevelEndsAfterOneAndAHalfSeconds)
{
    const struct {
        bool finalBoss;
        double selected;
        double progress;
        double progressAfter;
    } cases[] = {{false, 3, 3, 4}, {true, 25, 25, 26}, {true, 25, 26, 26}};  // finishing the furthest level raises it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finalBoss);
        GoTo(rm::game);
        game::SetGlobal(gv::isFinalBoss, c.finalBoss);
        game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, c.selected);
        game::SetOf(obj::o_SaveData, gv::levelProgress, c.progress);
        CInstance* stage = Create(obj::o_BossGoToEnding);
        const int32_t stageId = game::Get(stage, bv::id).Int();
        double real = 0;
        int frames = 0;
        while (game::Call(bi::instance_exists, nullptr, nullptr, {stageId}).Bool() &&
               Run_CurrentRoomIndex == rm::game && frames < 200) {
            Frame();
            ++frames;
            real += Global(gv::dt2);
        }
        EXPECT_GT(real, 1.5);
        EXPECT_LE(real, 1.5 + Global(gv::dt2));
        EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::levelProgress).Real(), c.progressAfter);
        if (c.finalBoss) {
            EXPECT_EQ(Run_CurrentRoomIndex, rm::ending);
        } else {
            EXPECT_EQ(Run_CurrentRoomIndex, rm::game);
            Frames(10);
            EXPECT_NE(stage->flags & INSTANCE_DEACTIVATED, 0u) << "kept inactive, so the level ends once";
            EXPECT_FALSE(stage->flags & INSTANCE_DESTROYED);
        }
    }
}

TEST_F(BossDefeatTest, WhitePlayAreaWithBlackSilhouettes)
{
    undrawn_.reset();
    constexpr double kUnderStrip = 4;      // pixels in from the column's sides
    constexpr double kUnderGradient = 12;  // pixels in from its top and bottom
    const double left = Script(scr::get_gamespace_left);
    const double top = Script(scr::get_gamespace_top);
    const auto jawAt = [this](double px, double py) {
        CInstance* jaw = Create(obj::o_BossJawL);
        game::Set(jaw, bv::x, px);
        game::Set(jaw, bv::y, py);
        return jaw;
    };
    CInstance* silhouette = jawAt(left + 90, top + 160);
    CInstance* white = Create(obj::o_WhiteScreen);
    game::Set(white, bv::image_alpha, 1);
    game::Set(silhouette, gv::mColorVal, 0);
    // Made after the white screen, these keep their depth behind it.
    jawAt(left + 40, top + 60);
    CInstance* outside = jawAt(left + 182, top + 60);
    Frames(2);
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = Graphics_GrabScreen(&width, &height);
    ASSERT_NE(pixels, nullptr);
    // The view fills the window whatever its size: a room point lands at
    // its share of the view in the grabbed screen.
    const double viewLeft = Script(scr::get_screen_left);
    const double viewTop = Script(scr::get_screen_top);
    const double scaleX = width / (Script(scr::get_screen_right) - viewLeft);
    const double scaleY = height / (Script(scr::get_screen_bottom) - viewTop);
    const auto at = [&](double px, double py) {
        const int32_t sx = int32_t((px - viewLeft) * scaleX);
        const int32_t sy = int32_t((py - viewTop) * scaleY);
        const uint8_t* p = pixels + (sy * width + sx) * 4;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    // The play room's overlays are drawn in front of the white screen
    // (depth -11): the letterbox's edge strips (depth -10000) over the
    // column's outer 3 pixels on each side, and the gradient (depth -100),
    // whose opaque first and last rows are stretched over about 10 pixels
    // at the top and the bottom. Between them the play area is white.
    EXPECT_EQ(at(left + kUnderStrip, top + kUnderGradient), 0xFFFFFFu);
    EXPECT_EQ(at(left + 179 - kUnderStrip, top + 319 - kUnderGradient), 0xFFFFFFu);
    EXPECT_NE(at(left + 1, top + 160), 0xFFFFFFu) << "the left edge strip in front of the white";
    EXPECT_NE(at(left + 178, top + 160), 0xFFFFFFu) << "the right edge strip in front of the white";
    EXPECT_NE(at(left + 90, top + 2), 0xFFFFFFu) << "the gradient's top in front of the white";
    EXPECT_NE(at(left + 90, top + 317), 0xFFFFFFu) << "the gradient's bottom in front of the white";
    EXPECT_EQ(at(left + 45, top + 60), 0xFFFFFFu) << "what lies behind is covered";
    EXPECT_EQ(at(left + 95, top + 160), 0x000000u) << "the jaw in black in front of it";
    if ((left + 190 - viewLeft) * scaleX < width) {
        EXPECT_NE(at(left + 187, top + 60), 0xFFFFFFu) << "nothing white beyond the play area";
    }
    EXPECT_EQ(Real(outside, bv::depth), 0);
    MemoryManager_Free(pixels);
}

// The closing blast is asked for 0.12 s after the head explosion while the
// game is paused: it comes on real time instead of never.
TEST_F(BossDefeatTest, ClosingBlastComesOnRealTimeWhilePaused)
{
    constexpr int32_t kVoicesLooked = 32;  // far more than the explosion starts
    game::SetOf(obj::o_SaveData, gv::playSound, 1);
    game::SetGlobal(gv::pause, 1);
    Body(1, CentreX(), CentreY());
    Create(obj::o_WhiteScreen);
    Create(obj::o_BossNodeDeath);
    // Whether a voice of the blast has been started since the test began:
    // by the voices' ids rather than by what is still sounding, as a frame
    // of a loaded machine can outlast the 0.15 s sound.
    const int32_t mark = Audio_NextVoiceId();
    const std::string blast = game::Call(bi::audio_get_name, nullptr, nullptr, {snd::snd_26}).Text();
    const auto blasting = [&] {
        for (int32_t voice = mark + 1; voice <= mark + kVoicesLooked; ++voice)
            if (game::Call(bi::audio_get_name, nullptr, nullptr, {voice}).Text() == blast)
                return true;
        return false;
    };
    Frame();
    ASSERT_FALSE(Exists(obj::o_BossNodeDeath)) << "the head of a one-segment boss goes at once";
    EXPECT_FALSE(blasting());
    double real = 0;
    bool heard = false;
    for (int i = 0; i < 30 && !heard; ++i) {
        Frame();
        real += Global(gv::dt2);
        heard = blasting();
    }
    EXPECT_TRUE(heard) << "it comes while the game is paused";
    // To the frame: the step of the explosion counts or not as the two
    // instances' order in it has it.
    EXPECT_GE(real, 0.12 - Global(gv::dt2) - 1e-9);
    EXPECT_LT(real - Global(gv::dt2), 0.12);
}

}  // namespace
}  // namespace boss_test
