/*
 * Script functions that act on every o_BossHead instance. The three mouth scripts share TweenJaws,
 * which fires one tween on the head's mJawAngleOffset over 0.2 s, counted in seconds. They differ
 * only in easing and mode: open and close play once, while open-shut runs there and back. The
 * tremble script sets new random offsets on each call, and stop-tremble zeroes them. Every script
 * returns 0.
 */
#include "game/bosses/BossMouth.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(irandom_range)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr double kMouthSeconds = 0.2;
// These are tween modes: 0 plays once, and 1 runs forward and then back to the start.
constexpr int32_t kPlayOnce = 0;
constexpr int32_t kThereAndBack = 1;
constexpr bool kInSeconds = true;

enum class Towards { Open, Closed };

void TweenJaws(CInstance* self, CInstance* other, int32_t ease, int32_t mode, Towards towards)
{
    boss::With(self, other, obj::o_BossHead, [&](CInstance* head, CInstance* caller) {
        const game::Value open = game::Get(head, gv::mOpenAngle);
        const game::Value closed = game::Get(head, gv::mCloseAngle);
        const bool opening = towards == Towards::Open;
        // Opening runs from the closed angle to the open angle, and closing the reverse. Both
        // angles are read from the head when the script is called.
        boss::Script(scr::TweenFire, head, caller,
                     {game::Get(head, bv::id), scr::mJawAngleOffset__, ease, mode, kInSeconds, 0, kMouthSeconds,
                      opening ? closed : open, opening ? open : closed});
    });
}

}  // namespace

RValue& kwl_Script_boss_open_mouth(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    TweenJaws(self, other, scr::EaseOutBack, kPlayOnce, Towards::Open);
    return game::Return(result, 0);
}

RValue& kwl_Script_boss_close_mouth(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    TweenJaws(self, other, scr::EaseInBack, kPlayOnce, Towards::Closed);
    return game::Return(result, 0);
}

RValue& kwl_Script_boss_open_shut_mouth(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    TweenJaws(self, other, scr::EaseOutBack, kThereAndBack, Towards::Open);
    return game::Return(result, 0);
}

RValue& kwl_Script_boss_head_tremble(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    boss::With(self, other, obj::o_BossHead, [](CInstance* head, CInstance*) {
        // The range is inclusive, so each axis gets -1, 0 or 1. The offset holds until the next
        // call or until stop-tremble.
        game::Set(head, gv::mTrembleOffsetX, game::Call(bi::irandom_range, head, head, {-1, 1}));
        game::Set(head, gv::mTrembleOffsetY, game::Call(bi::irandom_range, head, head, {-1, 1}));
    });
    return game::Return(result, 0);
}

RValue& kwl_Script_boss_head_stop_tremble(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    boss::With(self, other, obj::o_BossHead, [](CInstance* head, CInstance*) {
        game::Set(head, gv::mTrembleOffsetX, 0);
        game::Set(head, gv::mTrembleOffsetY, 0);
    });
    return game::Return(result, 0);
}
