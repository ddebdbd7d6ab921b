/*
 * Keeps a menu entry's idle and selected sprites in step with the window's current full-screen
 * state, and provides the toggle the menus call on confirm. ShowWindowMode asks the window itself
 * each time, so Create and every Step refresh the pair from the live state. ToggleFullscreen
 * stores the new state in the save data first, then applies the stored value to the window.
 */
#include "game/ui/FullscreenButton.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/SaveData.h"
#include "game/ui/MenuChrome.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(window_get_fullscreen)
GAME_BUILTIN(window_set_fullscreen)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

bool Fullscreen(CInstance* self, CInstance* other)
{
    return game::Call(bi::window_get_fullscreen, self, other).Bool();
}

void ShowWindowMode(CInstance* self, CInstance* other)
{
    const bool full = Fullscreen(self, other);
    game::Set(self, gv::mIdleSprite, full ? spr::spr_130 : spr::spr_128);
    game::Set(self, gv::mSelectedSprite, full ? spr::spr_131 : spr::spr_129);
}

}  // namespace

namespace menu {

void ToggleFullscreen(CInstance* self, CInstance* other)
{
    // The new state is the opposite of the window's. It is stored as 1 or 0, and that stored value
    // is read back for window_set_fullscreen, so the window and the save hold the same value.
    const bool full = !Fullscreen(self, other);
    game::SetOf(obj::o_SaveData, gv::fullscreen, full ? 1 : 0);
    game::Call(bi::window_set_fullscreen, self, other, {game::GetOf(obj::o_SaveData, gv::fullscreen)});
    game::CallScript(scr::adjust_viewport, self, other);
    game::Run(kwl_Script_save_data, self, other);
    menu::Click(self, other);
}

}  // namespace menu

void kwl_Object_o_UIFullscreenButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    ShowWindowMode(self, other);
    game::Set(self, bv::sprite_index, game::Get(self, gv::mIdleSprite));
}

void kwl_Object_o_UIFullscreenButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // The pair is refreshed every step, so a mode change made elsewhere shows within a frame.
    // sprite_index itself is set here only in Create.
    ShowWindowMode(self, other);
}

void kwl_Object_o_UIFullscreenButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
