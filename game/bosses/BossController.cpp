/*
 * Runs the boss fight as a state machine whose states pick rows of an attack table, copied into
 * the instance's mSequence array in Create. Each step first counts down any wait. Otherwise it
 * either runs the current column of the row, or, once the row is finished, resets the column and
 * lets ChooseNext pick the next state. While the player is dead the state is kHeld. When the
 * player is alive again, the stored state comes back with its column already at the row's end, so
 * that step chooses a fresh pattern. After the row work, TestBeaten switches to the defeat row
 * once no shell is left; a step that only counts down a wait returns before that test.
 */
#include "game/bosses/BossController.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"
#include "runner/core/RefArray.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(irandom_range)
GAME_BUILTIN(random_range)
GAME_BUILTIN(array_length_2d)
GAME_BUILTIN(instance_destroy)

namespace {

// States of the fight; each of 0 to 7 runs the table row of its number.
enum State : int32_t {
    kEntrance = 0,
    kFirstCharge = 1,
    kBottomLeft = 2,
    kBottomRight = 3,
    kBottomCentre = 4,
    kSideLeft = 5,
    kSideRight = 6,
    kDefeat = 7,
    kHeld = 8,  // the player is dead
};

// Each row lists up to four objects run in order. The -1 cells are never copied, because the
// Create loop stops at the first negative cell. The defeat row runs pause, pan to tail, node death
// and go to ending.
constexpr int32_t kRows[][4] = {
    {obj::o_BossFirstEntrance01, obj::o_BossFirstEntrance02, -1, -1},
    {obj::o_BossFirstCharge01, obj::o_BossFirstCharge02, -1, -1},
    {obj::o_BossBottomLeftAppearance, obj::o_BossChargeStraightLeft, -1, -1},
    {obj::o_BossBottomRightAppearance, obj::o_BossChargeStraightRight, -1, -1},
    {obj::o_BossBottomCenterAppearance, obj::o_BossChargeStraight, -1, -1},
    {obj::o_BossLeftAppearance, obj::o_BossChargeSideLeft, -1, -1},
    {obj::o_BossRightAppearance, obj::o_BossChargeSideRight, -1, -1},
    {obj::o_BossPauseWorld, obj::o_BossCamPanToTail, obj::o_BossNodeDeath, obj::o_BossGoToEnding},
};
// Must equal the number of rows in kRows. RowLength treats any state at or above it, such as
// kHeld, as an empty row.
constexpr int32_t kRowCount = 8;
// Trace: choosing a side charge sets the count to 3. The end of that side row drops it to 2 and
// picks a straight charge. That row's end drops it to 1 and picks another straight charge, and the
// next end drops it to 0 and picks a side charge.
constexpr int32_t kPatternsBetweenSideCharges = 3;
constexpr int32_t kUserEventEndRun = 11;  // other event 10 + user event 1
constexpr int32_t kOtherEvent = 7;

// The same flattening serves Create's writes and Entry's reads. For example, row 7, column 2 is 7
// * ARRAY_ROW_STRIDE + 2.
int32_t Cell(int32_t row, int32_t column) { return row * ARRAY_ROW_STRIDE + column; }

double Number(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

int32_t StateOf(CInstance* self) { return game::Get(self, gv::mState).Int(); }

// The entries of the state's row (0 for the held state, which has none).
int32_t RowLength(CInstance* self, int32_t state)
{
    if (state < 0 || state >= kRowCount)
        return 0;
    // Gives the number of cells Create wrote for that row: 2 for rows 0 to 6, and 4 for the defeat
    // row.
    return game::Call(bi::array_length_2d, self, self, {game::Get(self, gv::mSequence), state}).Int();
}

int32_t Entry(CInstance* self, int32_t state, int32_t column)
{
    return game::Get(self, gv::mSequence, Cell(state, column)).Int();
}

bool IsPlayerDead(CInstance* self) { return boss::Script(scr::is_player_dead, self, self).Bool(); }

// Runs the current column of the row: creates its object, or moves on one
// step after no instance of it is left.
void RunColumn(CInstance* self, CInstance* other, int32_t state)
{
    const int32_t column = game::Get(self, gv::mSequenceIndex).Int();
    const int32_t object = Entry(self, state, column);
    // The object is created in one step, and its absence is only tested in a later step, so an
    // attack is not taken as finished in the step it was made.
    if (game::Get(self, gv::mToCreateInstance).Bool()) {
        boss::Script(scr::instance_create, self, other, {0, 0, object});
        game::Set(self, gv::mToCreateInstance, false);
    } else if (!game::Exists(self, self, object)) {
        game::Set(self, gv::mToCreateInstance, true);
        game::Set(self, gv::mSequenceIndex, column + 1);
    }
}

// The row has just finished: the next pattern, a pause, or the held fight.
void ChooseNext(CInstance* self, int32_t state)
{
    // The defeat row runs only once. The column is put back at the row's end, so every later step
    // lands here again and creates nothing.
    if (state == kDefeat) {
        game::Set(self, gv::mSequenceIndex, RowLength(self, kDefeat));
        return;
    }
    // This test comes before the death test, so the entrance always leads to the first charge.
    if (state == kEntrance) {
        game::Set(self, gv::mState, kFirstCharge);
        return;
    }
    // The finished state is kept so that Step can resume from it once the player lives again.
    if (IsPlayerDead(self)) {
        game::Set(self, gv::mPrevState, state);
        game::Set(self, gv::mState, kHeld);
        return;
    }
    // The first charge leads straight to the bottom-centre charge, with no countdown and no wait.
    if (state == kFirstCharge) {
        game::Set(self, gv::mState, kBottomCentre);
        return;
    }
    // Only the ends of rows 2 to 6 reach this point: each one counts down and sets a random wait
    // between the two interval bounds set in Create.
    const double countDown = Number(self, gv::mChargeSideCountDown) - 1;
    game::Set(self, gv::mChargeSideCountDown, countDown);
    game::Set(self, gv::mWaitDuration,
              game::Call(bi::random_range, self, self,
                         {game::Get(self, gv::mWaitIntervalMinMax, 0), game::Get(self, gv::mWaitIntervalMinMax, 1)}));
    if (!game::Greater(countDown, 0)) {
        game::Set(self, gv::mBossSideAttackCount, Number(self, gv::mBossSideAttackCount) + 1);
        // Side charges alternate: the next one is left unless the previous side charge was left.
        const int32_t side = game::Equal(game::Get(self, gv::mPrevSideCharge), kSideLeft) ? kSideRight : kSideLeft;
        game::Set(self, gv::mState, side);
        game::Set(self, gv::mPrevSideCharge, side);
        game::Set(self, gv::mChargeSideCountDown, kPatternsBetweenSideCharges);
    } else {
        // The range is inclusive, so the result is bottom-left, bottom-right or bottom-centre.
        game::Set(self, gv::mState, game::Call(bi::irandom_range, self, self, {kBottomLeft, kBottomCentre}));
    }
}

// Whether any top or bottom shell is left; the head does not count.
bool ShellsLeft(CInstance* self)
{
    return game::Exists(self, self, obj::o_BossTopShell) || game::Exists(self, self, obj::o_BossBottomShell);
}

// Every shell broken: the running attack goes (its Destroy runs), the run
// ends and the defeat row starts from the next step.
void TestBeaten(CInstance* self, CInstance* other)
{
    // Returning once the state is kDefeat keeps the switch to defeat, the end-run event and the
    // button removal to a single step.
    if (ShellsLeft(self) || StateOf(self) == kDefeat)
        return;
    const int32_t state = StateOf(self);
    const int32_t column = game::Get(self, gv::mSequenceIndex).Int();
    // Only states 0 to 6, with a column inside the row, can have a running attack. kHeld has no
    // row, and between rows the column equals the row length.
    if (state >= kEntrance && state <= kSideRight && column >= 0 && column < RowLength(self, state)) {
        const int32_t object = Entry(self, state, column);
        if (game::Exists(self, self, object))
            boss::With(self, other, object, [](CInstance* attack, CInstance*) {
                game::Call(bi::instance_destroy, attack, attack);
            });
    }
    if (boss::IsFinalBoss())
        boss::Script(scr::set_character_beaten_boss, self, other, {game::GetOf(obj::o_SaveData, gv::charName)});
    game::Set(self, gv::mState, kDefeat);
    boss::Script(scr::remove_ingame_buttons, self, other);
    // The next Step then creates the defeat row's first object at column 0 with no wait in front
    // of it.
    game::Set(self, gv::mToCreateInstance, true);
    game::Set(self, gv::mSequenceIndex, 0);
    game::Set(self, gv::mWaitDuration, 0);
    // The game logic instance runs the end-run user event.
    boss::With(self, other, obj::o_GameLogic, [](CInstance* logic, CInstance*) {
        game::Call(bi::event_perform, logic, logic, {kOtherEvent, kUserEventEndRun});
    });
}

}  // namespace

void kwl_Object_o_BossController_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mSequenceIndex, 0);
    game::Set(self, gv::mToCreateInstance, true);
    // From 2, the bottom-centre charge after the first charge drops the count to 1, and the random
    // straight charge after it drops it to 0. The first side charge therefore comes after two
    // straight patterns.
    game::Set(self, gv::mChargeSideCountDown, 2);
    // Copies every row of kRows into mSequence up to the first -1. The copied lengths are what
    // RowLength later reports.
    for (int32_t row = 0; row < kRowCount; ++row)
        for (int32_t column = 0; column < 4 && kRows[row][column] >= 0; ++column)
            game::Set(self, gv::mSequence, kRows[row][column], Cell(row, column));
    game::Set(self, gv::mState, kEntrance);
    // This value only counts after a death has stored a real state in its place.
    game::Set(self, gv::mPrevState, kHeld);
    // Seeds the alternation at random, so the first side charge can go either way.
    game::Set(self, gv::mPrevSideCharge, game::Call(bi::irandom_range, self, other, {kSideLeft, kSideRight}));
    // Index 0 holds the minimum wait and index 1 the maximum, in seconds of game time.
    game::Set(self, gv::mWaitIntervalMinMax, 1, 0);
    game::Set(self, gv::mWaitIntervalMinMax, 3, 1);
    game::Set(self, gv::mWaitDuration, 0);
    game::Set(self, gv::mBossSideAttackCount, 0);
}

void kwl_Object_o_BossController_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int32_t state = StateOf(self);
    if (state != kHeld) {
        // The wait is counted down in game time. Returning here skips both the row work and the
        // beaten test for this step.
        if (game::Greater(game::Get(self, gv::mWaitDuration), 0)) {
            game::Set(self, gv::mWaitDuration, Number(self, gv::mWaitDuration) - boss::GameTime());
            return;
        }
        // A column inside the row is still running. Otherwise the row has ended and the next state
        // is chosen.
        if (game::Get(self, gv::mSequenceIndex).Int() < RowLength(self, state)) {
            RunColumn(self, other, state);
        } else {
            game::Set(self, gv::mSequenceIndex, 0);
            ChooseNext(self, state);
        }
    } else if (!IsPlayerDead(self)) {
        const int32_t resumed = game::Get(self, gv::mPrevState).Int();
        game::Set(self, gv::mState, resumed);
        game::Set(self, gv::mSequenceIndex, RowLength(self, resumed));
    }
    TestBeaten(self, other);
}

void kwl_Object_o_BossController_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
