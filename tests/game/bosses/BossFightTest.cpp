// A whole boss fight through the real main loop in fixed steps of 1/60 s,
// on an ordinary boss level (10 segments) and on the final boss (20): the
// spawner raises the boss, the controller runs its patterns, the shells
// are broken one by one as the player's stomp breaks them, and the beaten
// boss goes through the four defeat stages in order, exploding segment by
// segment, until the level ends or the ending room follows.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/player/PlayerStates.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/run/RoomSwitch.h"
#include "tests/game/bosses/FixedStepGame.h"
#include "tests/game/common/UndrawnFrames.h"

GAME_BUILTIN(random_set_seed)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace boss_test {
namespace {

constexpr int kFrameLimit = 20000;

class BossFightTest : public FixedStepGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        StartFixed();
        EnterPlayRoom();
        game::Call(bi::random_set_seed, nullptr, nullptr, {4343});
        // The room's own run controller and player: the game reads the
        // first of each (its scroll step, its death).
        logic_ = First(obj::o_GameLogic) != nullptr ? First(obj::o_GameLogic) : Create(obj::o_GameLogic);
        game::Set(logic_, gv::dY, 0);
        game::Set(logic_, gv::scrollSpeedModifier, 1);
        game::Set(logic_, gv::destroyedBossShells, 0);
        game::Set(logic_, gv::pauseScrolling, 0);
        CInstance* player = First(obj::o_Player) != nullptr ? First(obj::o_Player) : Create(obj::o_Player);
        game::Set(player, gv::mCharacterName, "Player");
        game::Set(player, bv::sprite_index, spr::s_Player_idle);
        game::Set(player, gv::mState, player_state::kFrozen);
        game::Set(player, gv::mInnerState, player_state::kActive);
        // Far above the fight: no shell is stomped but by the test.
        game::Set(player, bv::x, 284.5);
        game::Set(player, bv::y, -5000);
    }

    static std::vector<CInstance*> All(int object)
    {
        std::vector<CInstance*> found;
        const int count = Count(object);
        for (int i = 0; i < count; ++i)
            found.push_back(Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, i}).Int()));
        return found;
    }

    static int Shells() { return Count(obj::o_BossTopShell) + Count(obj::o_BossBottomShell); }

    // What the player's stomp does to a shell: it is destroyed (its
    // Destroy event runs) and the run counts it.
    void Stomp(CInstance* shell)
    {
        game::Call(bi::instance_destroy, shell, shell);
        game::Set(logic_, gv::destroyedBossShells, Real(logic_, gv::destroyedBossShells) + 1);
    }

    // One frame, noting the controller's state and the defeat stage alive,
    // and counting the debris pieces made.
    void Watch()
    {
        Frame();
        ++frames_;
        if (CInstance* controller = First(obj::o_BossController)) {
            const int state = int(Real(controller, gv::mState));
            if (states_.empty() || states_.back() != state)
                states_.push_back(state);
        }
        for (const int stage : {obj::o_BossPauseWorld, obj::o_BossCamPanToTail, obj::o_BossNodeDeath, obj::o_BossGoToEnding})
            if (Exists(stage) && (stages_.empty() || stages_.back() != stage))
                stages_.push_back(stage);
        for (CInstance* piece : All(obj::o_BossDebris))
            debris_.insert(game::Get(piece, bv::id).Int());
    }

    void Fight(int segments, bool finalBoss)
    {
        const game_test::UndrawnFrames undrawn;  // the fight is read, not its pixels
        game::SetGlobal(gv::bossLength, segments);
        game::SetGlobal(gv::isFinalBoss, finalBoss);
        Create(obj::o_BossSpawner);
        while (!Exists(obj::o_Boss) && frames_ < kFrameLimit)
            Watch();
        ASSERT_TRUE(Exists(obj::o_BossController)) << "the play room runs the fight";
        const int pairs = (segments - 1) / 2;
        EXPECT_EQ(Shells(), 2 * pairs);
        // Into the fight: past the entrance and the first charge.
        while (states_.back() < 2 && frames_ < kFrameLimit)
            Watch();
        const int shells = Shells();
        while (Shells() > 0 && frames_ < kFrameLimit) {
            std::vector<CInstance*> left = All(obj::o_BossTopShell);
            if (left.empty())
                left = All(obj::o_BossBottomShell);
            Stomp(left.front());
            for (int i = 0; i < 20; ++i)
                Watch();
        }
        EXPECT_EQ(Real(logic_, gv::destroyedBossShells), shells);
        while (Run_CurrentRoomIndex == rm::game && frames_ < kFrameLimit &&
               !(stages_.size() == 4 && !Exists(obj::o_BossGoToEnding)))
            Watch();
    }

    CInstance* logic_ = nullptr;
    int frames_ = 0;
    std::vector<int> states_;
    std::vector<int> stages_;
    std::set<int32_t> debris_;
};

TEST_F(BossFightTest, OrdinaryBossIsBeatenAndTheLevelEnds)
{
    Fight(10, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(states_.size(), 4u);
    EXPECT_EQ(states_[0], 0);
    EXPECT_EQ(states_[1], 1);
    EXPECT_EQ(states_[2], 4) << "the first charge is followed by the bottom-centre charge";
    EXPECT_EQ(states_.back(), 7) << "beaten";
    EXPECT_EQ(stages_, (std::vector<int>{obj::o_BossPauseWorld, obj::o_BossCamPanToTail, obj::o_BossNodeDeath,
                                         obj::o_BossGoToEnding}));
    EXPECT_EQ(debris_.size(), 9u + 3u) << "nine segments and the head's three pieces";
    ASSERT_EQ(Run_CurrentRoomIndex, rm::game);
    // The level ends through its closing wipe to the level map. The last
    // stage stays inactive, so that it is asked for once, and the
    // controller stays idle until the room is left.
    ASSERT_EQ(Count(obj::o_TransitionOut), 1);
    EXPECT_EQ(Real(First(obj::o_TransitionOut), gv::mTargetRoom), rm::levelselect);
    const int wipeStart = frames_;
    const game_test::UndrawnFrames undrawn;
    while (Run_CurrentRoomIndex == rm::game && frames_ - wipeStart < 120) {
        EXPECT_EQ(Count(obj::o_TransitionOut), 1);
        EXPECT_FALSE(Exists(obj::o_BossGoToEnding)) << "the last stage stays inactive";
        CInstance* controller = First(obj::o_BossController);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(Real(controller, gv::mState), 7) << "and the controller idle";
        for (const int stage : {obj::o_BossPauseWorld, obj::o_BossCamPanToTail, obj::o_BossNodeDeath})
            EXPECT_FALSE(Exists(stage));
        Frame();
        ++frames_;
    }
    EXPECT_EQ(Run_CurrentRoomIndex, rm::levelselect);
}

TEST_F(BossFightTest, FinalBossIsBeatenAndTheEndingFollows)
{
    game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, 25);
    game::SetOf(obj::o_SaveData, gv::levelProgress, 25);
    Fight(20, true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(states_.back(), 7);
    EXPECT_EQ(stages_.size(), 4u);
    EXPECT_EQ(debris_.size(), 19u + 3u);
    EXPECT_EQ(Run_CurrentRoomIndex, rm::ending);
    EXPECT_EQ(game::GetOf(obj::o_SaveData, gv::levelProgress).Real(), 26);
}

}  // namespace
}  // namespace boss_test
