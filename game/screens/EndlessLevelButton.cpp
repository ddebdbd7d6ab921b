/*
 * Drives the endless-mode screen's button. Create picks the idle sprite of the character named in
 * the save data. Each step advances that sprite on game time and, on a confirm press while no
 * transition-out or UI container exists, starts an endless run. Draw shows either the disabled
 * sprite alone or the button with the character centred on it. The animation state lives in
 * mElapsed and mSpriteImageIndex, which Create zeroes before Step first reads them.
 */
#include "game/screens/EndlessLevelButton.h"

#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/InputQueries.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(sprite_get_number)
GAME_BUILTIN_VARIABLE(sprite_height)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Seconds of game time per animation frame, so 0.1 gives ten frames a second.
constexpr double kFrameSeconds = 0.1;
constexpr int kWhite = 16777215;
// Written into o_GlobalVars.selectedLevelIndex in place of a story level index.
constexpr int kEndlessRun = -1;


// Ten frames a second of game time, at most one a step.
void Animate(CInstance* self, CInstance* other)
{
    // Leftover time carries over between steps: 0.07 carried plus a dt of 0.05 makes 0.12, one
    // frame advances and 0.02 remains. With a dt of 0.35 only one frame advances and 0.25 carries,
    // so later steps catch up one frame at a time.
    double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    if (!game::Less(elapsed, kFrameSeconds)) {
        elapsed -= kFrameSeconds;
        const double frames =
            game::Call(bi::sprite_get_number, self, other, {game::Get(self, gv::mSpriteIndex)}).Real();
        // fmod wraps the index at the frame count: with 4 frames, index 3 becomes 4 and then 0.
        game::Set(self, gv::mSpriteImageIndex, std::fmod(game::Get(self, gv::mSpriteImageIndex).Real() + 1, frames));
    }
    game::Set(self, gv::mElapsed, elapsed);
}

void StartEndlessRun(CInstance* self, CInstance* other)
{
    // The transition is created at the origin, and its target room is set right after from its
    // returned id.
    const int32_t transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut2}).Int();
    game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, kEndlessRun);
    game::SetOf(transition, gv::mTargetRoom, rm::game);
    game::CallScript(scr::play_audio, self, other, {snd::snd_42, 500, false, 1});
    game::CallScript(scr::camera_flash, self, other, {0.5, 0.25, kWhite});
    game::CallScript(scr::camera_shake, self, other, {0.01, 0.5, true});
    // instance_destroy with an object index removes every instance of that object, here for each
    // of the three labels.
    for (const int label : {obj::o_GoBackLabel, obj::o_ConfirmLabel, obj::o_OptionsLabel})
        game::Call(bi::instance_destroy, self, other, {label});
    game::CallScript(scr::stop_music_immediate, self, other);
}

}  // namespace

void kwl_Object_o_EndlessLevelButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // With a charName of "x" the name is "s_x_idle", which asset_get_index turns into a sprite
    // index.
    const std::string name = std::string("s_") + game::GetOf(obj::o_SaveData, gv::charName).Text() + "_idle";
    game::Set(self, gv::mSpriteIndex, game::Call(bi::asset_get_index, self, other, {name.c_str()}));
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mSpriteImageIndex, 0);
}

void kwl_Object_o_EndlessLevelButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Animate(self, other);
    // Confirm only counts while no o_TransitionOut and no o_UIContainer instance exists.
    if (game::Run(kwl_Script_is_confirm_pressed, self, other).Bool() && !game::Exists(self, other, obj::o_TransitionOut) &&
        !game::Exists(self, other, obj::o_UIContainer))
        StartEndlessRun(self, other);
}

void kwl_Object_o_EndlessLevelButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double x = game::Get(self, bv::x).Real(), y = game::Get(self, bv::y).Real();
    // A disabled button draws only frame 0 of spr_347 at its position and skips both itself and
    // the character.
    if (game::Get(self, gv::mDisabled).Bool()) {
        game::Call(bi::draw_sprite, self, other, {spr::spr_347, 0, x, y});
        return;
    }
    game::Call(bi::draw_self, self, other);
    // The character is offset by half the button's width and height, so with a top-left origin it
    // lands in the button's middle.
    game::Call(bi::draw_sprite, self, other,
               {game::Get(self, gv::mSpriteIndex), game::Get(self, gv::mSpriteImageIndex),
                x + game::Get(self, bv::sprite_width).Real() / 2, y + game::Get(self, bv::sprite_height).Real() / 2});
}

void kwl_Object_o_EndlessLevelButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
