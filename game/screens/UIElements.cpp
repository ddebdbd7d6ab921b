/*
 * Builds and plays a staggered entrance for a container instance's UI elements. add_ui_element
 * creates each element hidden and records it and its offsets in the container's parallel arrays
 * `mUIElements`, `mUIElementsX` and `mUIElementsY`. start_ui has to come after every element has
 * been added, because it tweens only the elements present at that moment. It sets each element's
 * `mOffset` to 26 and tweens it toward 0; the element is shown when its delay ends, and the last
 * element's finish sets the container's `mState` to 1. start_bouncing separately tweens an
 * instance's `h` from 0 to its `oH` with an elastic ease.
 */
#include "game/screens/UIElements.h"

#include <cstdio>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/tween/TweenScripts.h"
#include "runner/core/Error.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(visible)

namespace {

// Tween modes, flags and events as the tween layer numbers them.
constexpr int kPlayOnce = 0;
// Passed as the tween's timing flag, so the delays and durations below are in seconds.
constexpr int kSeconds = 1;
constexpr int kEventStarted = 0;
constexpr int kEventFinished = 1;
constexpr int kEventDelayOver = 10;

// Each element starts 26 units from its place in `mOffset` and eases back to 0.
constexpr double kSlideFrom = 26;
constexpr double kSlideSeconds = 0.2;
// Worked example: with a first delay of 0.5, elements 0, 1 and 2 start at 0.5, 0.6 and 0.7 s, and
// each lands 0.2 s later, the last at 0.9 s.
constexpr double kSlideStagger = 0.1;
constexpr double kBounceSeconds = 0.75;

// The count of elements recorded so far is also the index the next element takes, so each add
// appends.
int32_t ElementCount(CInstance* container)
{
    return game::Call(bi::array_length_1d, container, container, {game::Get(container, gv::mUIElements)}).Int();
}

game::Value Id(CInstance* instance) { return game::Get(instance, bv::id); }

}  // namespace

RValue& kwl_Script_add_ui_element(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value object = game::Arg(argc, args, 1);
    const game::Value offsetX = game::Arg(argc, args, 2);
    const game::Value offsetY = game::Arg(argc, args, 3);
    game::Value made;
    // The block runs as the container named by argument 0, with the caller passed on as other.
    game::With(game::Arg(argc, args, 0).Int(), self, other, [&](CInstance* container, CInstance* caller) {
        const int32_t index = ElementCount(container);
        // The element is created at 0,0 by the container; here its offsets are only recorded, not
        // applied.
        const game::Value element = game::Run(kwl_Script_instance_create, container, caller, {0, 0, object});
        game::Set(container, gv::mUIElements, element, index);
        game::Set(container, gv::mUIElementsX, offsetX, index);
        game::Set(container, gv::mUIElementsY, offsetY, index);
        // The element stays hidden until its tween's delay ends in start_ui.
        game::SetOf(element.Int(), bv::visible, false);
        made = game::Get(container, gv::mUIElements, index);
    });
    return game::Return(result, made);
}

RValue& kwl_Script_start_ui(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const double firstDelay = game::Arg(argc, args, 1).Real();
    game::With(game::Arg(argc, args, 0).Int(), self, other, [&](CInstance* container, CInstance* caller) {
        const int32_t count = ElementCount(container);
        // With no elements the loop does not run, so no tween starts and the container's `mState`
        // is not set here.
        for (int32_t i = 0; i < count; ++i) {
            const game::Value element = game::Get(container, gv::mUIElements, i);
            // This is set before the tween fires so that the start value read in the same call is
            // 26.
            game::SetOf(element.Int(), gv::mOffset, kSlideFrom);
            const game::Value tween = game::Run(
                kwl_Script_TweenFire, container, caller,
                {element, scr::mOffset__, scr::EaseOutBack, kPlayOnce, kSeconds, firstDelay + kSlideStagger * i,
                 kSlideSeconds, game::GetOf(element.Int(), gv::mOffset), 0});
            // The element becomes visible at the moment its slide begins.
            game::Run(kwl_Script_TweenAddCallback, container, caller,
                      {tween, kEventDelayOver, element, scr::set_ui_visible, element});
            // All slides share one duration and the last one starts latest, so the last element
            // finishes last; it alone activates the container.
            if (i == count - 1)
                game::Run(kwl_Script_TweenAddCallback, container, caller,
                          {tween, kEventFinished, Id(container), scr::set_ui_container_active, Id(container)});
        }
    });
    return game::Return(result, 0);
}

RValue& kwl_Script_set_ui_visible(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    game::SetOf(game::Arg(argc, args, 0).Int(), bv::visible, true);
    return game::Return(result, 0);
}

RValue& kwl_Script_set_ui_container_active(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // Argument 0 is the container id given when the callback was added.
    game::SetOf(game::Arg(argc, args, 0).Int(), gv::mState, 1);
    return game::Return(result, 0);
}

RValue& kwl_Script_start_bouncing(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // With fewer than two arguments an error is shown and nothing is tweened; the third argument
    // is optional.
    if (argc < 2) {
        // The body reads its instance and delay before anything else.
        char text[64];
        std::snprintf(text, sizeof text, "referencing argument index out of range %d", argc);
        Error_Show(text, true);
        return game::Return(result, 0);
    }
    const game::Value instance = game::Arg(argc, args, 0);
    const game::Value tween =
        game::Run(kwl_Script_TweenFire, self, other,
                  {instance, scr::h__, scr::EaseOutElastic, kPlayOnce, kSeconds, game::Arg(argc, args, 1),
                   kBounceSeconds, 0, game::GetOf(instance.Int(), gv::oH)});
    // An optional third argument is added as the tween's start callback, with the instance as its
    // target.
    if (argc > 2)
        game::Run(kwl_Script_TweenAddCallback, self, other,
                  {tween, kEventStarted, instance, game::Arg(argc, args, 2)});
    return game::Return(result, 0);
}
