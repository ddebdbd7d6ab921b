/*
 * A share button on the touch panel. Create slides it in with two sprites, and Step runs Share
 * when the shared touch helper reports a trigger. Draw_64 draws it on the GUI layer, while the
 * empty Draw_0 keeps the normal draw from showing it a second time. Share clears the trigger,
 * saves the picture and hands its name and a text to the extension calls.
 */
#include "game/ui/ShareButton.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/GameOverTouchButtons.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(extension_stubfunc_real)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(string)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_save)

namespace {

constexpr const char* kPicture = "screenshot.png";
constexpr const char* kTag = "#VantishQuorblers";
constexpr const char* kFailure = "Error: Unable to share. Sorry =(";

// The run's picture, once per run, where the game keeps its files. A
// picture whose surface is gone is not written, and a later share tries
// again.
void SavePicture(CInstance* self, CInstance* other)
{
    // Needs the game-logic instance, whose mScreenShotSaved is the once-per-run flag.
    if (!game::Exists(self, other, obj::o_GameLogic) || game::GetOf(obj::o_GameLogic, gv::mScreenShotSaved).Bool())
        return;
    const game::Value surface = game::GetOf(obj::o_GameLogic, gv::mScreenShotSurface);
    if (!game::Call(bi::surface_exists, self, other, {surface}).Bool()) {
        game::Call(bi::show_debug_message, self, other, {"share: the run's picture is gone; nothing written"});
        return;
    }
    // A plain name is written into the save area.
    game::Call(bi::surface_save, self, other, {surface, kPicture});
    game::SetOf(obj::o_GameLogic, gv::mScreenShotSaved, true);
}

game::Value ShareText(CInstance* self, CInstance* other)
{
    // Outside endless mode, or with no game logic to read a score from, only the tag is shared.
    if (!game::CallScript(scr::is_endless, self, other).Bool() || !game::Exists(self, other, obj::o_GameLogic))
        return kTag;
    const std::string score = game::Call(bi::string, self, other, {game::GetOf(obj::o_GameLogic, gv::playerScore)}).Text();
    return game::Value(("I scored " + score + " in endless mode! " + kTag).c_str());
}

void Share(CInstance* self, CInstance* other)
{
    // Cleared first, so one press shares only once.
    game::Set(self, gv::mIsTriggered, false);
    SavePicture(self, other);
    game::Call(bi::extension_stubfunc_real, self, other);
    // The picture's plain file name goes out first, the same name SavePicture writes, and then the
    // text. A false result from the last call logs kFailure.
    game::Call(bi::extension_stubfunc_real, self, other, {kPicture});
    game::Call(bi::extension_stubfunc_real, self, other, {ShareText(self, other)});
    if (!game::Call(bi::extension_stubfunc_real, self, other).Bool())
        game::Call(bi::show_debug_message, self, other, {kFailure});
}

}  // namespace

void kwl_Object_o_ShareButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::SlideIn(self, other, spr::spr_064, spr::spr_065);
}

void kwl_Object_o_ShareButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (touch_button::Triggered(self, other))
        Share(self, other);
}

void kwl_Object_o_ShareButton_Draw_0(CInstance*, CInstance*)
{
    GAME_ROUTINE();
}

void kwl_Object_o_ShareButton_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    touch_button::DrawOnGui(self, other);
}

void kwl_Object_o_ShareButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
