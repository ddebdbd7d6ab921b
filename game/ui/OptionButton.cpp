/*
 * The options button toggles the options panel. A click, or Backspace while a panel is open,
 * closes every panel by tweening it upward and destroying it; a click with no panel open opens
 * one. Backspace with no panel open asks the quit question through an async dialog whose id is
 * kept in mDialogId, and the async dialog event ends the game on a yes. While that id is set the
 * step does nothing, so the order is: ask, wait for the answer event, then reset.
 */
#include "game/ui/OptionButton.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/Text.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(game_end)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(keyboard_check_pressed)
GAME_BUILTIN(show_question_async)
GAME_BUILTIN_VARIABLE(async_load)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kBackspace = 8;
constexpr double kDepth = -21000;
// Marks that no question is pending in mDialogId.
constexpr int kNoDialog = -4;
constexpr int kPlayOnce = 0;
constexpr int kSeconds = 1;
constexpr int kEventFinished = 1;
constexpr double kCloseSeconds = 0.2;

bool PanelOpen(CInstance* self, CInstance* other)
{
    return game::Call(bi::instance_exists, self, other, {obj::o_OptionPanel}).Bool();
}

// Every open panel rises out of the top of the room and goes when it has.
void ClosePanels(CInstance* self, CInstance* other)
{
    game::With(obj::o_OptionPanel, self, other, [](CInstance* panel, CInstance* button) {
        const game::Value id = game::Get(panel, bv::id);
        const game::Value tween = game::Run(
            kwl_Script_TweenFire, panel, button,
            {id, scr::y__, scr::EaseInCubic, kPlayOnce, kSeconds, 0, kCloseSeconds, game::Get(panel, bv::y),
             -game::Get(panel, gv::mHeight).Real()});
        // When the tween finishes it calls destroy_self with the panel's id, which removes the
        // panel.
        game::Run(kwl_Script_TweenAddCallback, panel, button, {tween, kEventFinished, id, scr::destroy_self, id});
    });
}

game::Value Answer(CInstance* self, CInstance* other, const char* key)
{
    return game::Call(bi::ds_map_find_value, self, other, {game::Get(self, bv::async_load), key});
}

}  // namespace

void kwl_Object_o_OptionButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_214);
    game::Set(self, gv::mDownSprite, spr::spr_215);
    game::Set(self, bv::depth, kDepth);
    game::Set(self, gv::mDialogId, kNoDialog);
}

void kwl_Object_o_OptionButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While the quit question waits for its answer the button is deaf.
    if (!game::Equal(game::Get(self, gv::mDialogId), kNoDialog))
        return;
    game::Call(bi::event_inherited, self, other);
    // Backspace is read only when no click fired this step. With a panel open it counts as a
    // click, so the code below closes the panel.
    if (!game::Get(self, gv::mIsTriggered).Bool() &&
        game::Call(bi::keyboard_check_pressed, self, other, {kBackspace}).Bool()) {
        if (PanelOpen(self, other))
            game::Set(self, gv::mIsTriggered, true);
        else
            game::Set(self, gv::mDialogId,
                      game::Call(bi::show_question_async, self, other,
                                 {game::Run(kwl_Script_get_text, self, other, {"quit"})}));
    }
    if (!game::Get(self, gv::mIsTriggered).Bool())
        return;
    if (!PanelOpen(self, other))
        game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_OptionPanel});
    else
        ClosePanels(self, other);
    game::Set(self, gv::mIsTriggered, false);
}

void kwl_Object_o_OptionButton_Other_63(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Answers to other dialogs are ignored. This dialog's id is cleared whatever the answer, which
    // lets the step run again.
    if (!game::Equal(Answer(self, other, "id"), game::Get(self, gv::mDialogId)))
        return;
    if (Answer(self, other, "status").Bool())
        game::Call(bi::game_end, self, other);
    game::Set(self, gv::mDialogId, kNoDialog);
}

void kwl_Object_o_OptionButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
