/*
 * Runs the intro's character. Create zeroes the input flags, builds the shared player state
 * through the player_create helpers and starts tl_intro on this instance. The end step reads the
 * user's input only once mPlayerControlled is set, runs the character's state, wraps the character
 * across the view while steered and ends the intro after the fall. The step fades the flash by the
 * frame time and then forces the global dt to a 60th of a second. Draw moves x for the wrapped
 * copy and restores x and y from the stored values before returning, and Destroy and Other_7 reuse
 * o_Player's events.
 */
#include "game/player/CutscenePlayer.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ViewCompat.h"
#include "game/player/CharacterController.h"
#include "game/player/InputQueries.h"
#include "game/player/PlayerDraw.h"
#include "game/player/PlayerObject.h"

GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(timeline_index)
GAME_BUILTIN_VARIABLE(timeline_position)
GAME_BUILTIN_VARIABLE(timeline_running)

namespace {

constexpr int32_t kNoone = -4;
constexpr double kWhite = 0xFFFFFF;
constexpr double kStepTime = 0.0166666666666667;
// Alpha lost per second: with dt at 1/60 each step takes 0.05, so a flash at 0.75 is gone after 15
// steps.
constexpr double kFlashFade = 3;
constexpr double kBelowScreen = 25;
constexpr double kArrowBright = 1;
constexpr double kArrowDim = 0.7;
constexpr int kViewWidthProperty = 2;
constexpr int kIntroEndSound = 43;

double Number(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

double ViewWidth(CInstance* self, CInstance* other)
{
    // Width of the view of camera 0, read through element 0 of view_camera.
    return game::Call(bi::camera_get_view_width, self, other, {game::Get(self, bv::view_camera, 0)}).Real();
}

// Across the band from room x 0 to the view's width, at the same height.
void WrapAcrossView(CInstance* self, double width)
{
    // One shift of a width per call, with strict tests so that x equal to 0 or to the width stays
    // put: with a width of 320, x 330 becomes 10 and x -5 becomes 315.
    const game::Value px = game::Get(self, bv::x);
    if (game::Greater(px, width))
        game::Set(self, bv::x, px.Real() - width);
    else if (game::Less(px, 0))
        game::Set(self, bv::x, px.Real() + width);
}

// Once more than 25 pixels below the screen, the intro is over: it is not
// played again at the next start, its closing transition leads on to the
// title, and this character goes (the event still runs to its end).
void EndTheIntroBelowScreen(CInstance* self, CInstance* other)
{
    const double bottom = game::CallScript(scr::get_screen_bottom, self, other).Real();
    if (!game::Greater(game::Get(self, bv::y), bottom + kBelowScreen))
        return;
    game::SetOf(obj::o_SaveData, gv::playCutscene, 0);
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_IntroTransition});
    game::Call(bi::instance_destroy, self, other);
    game::CallScript(scr::play_audio, self, other, {kIntroEndSound, 500, 0, 1});
}

}  // namespace

void kwl_Object_o_CutscenePlayer_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The end step reads every input flag, although nothing but the
    // timeline writes them until the user takes over.
    for (const CodeVariableRef* flag : {&gv::leftPressed, &gv::rightPressed, &gv::upPressed, &gv::downPressed,
                                        &gv::jumpPressed, &gv::jumpJustPressed})
        game::Set(self, *flag, 0);
    // Off until the timeline hands the character over, so the end step skips get_player_keypress
    // and only the timeline's flags move it.
    game::Set(self, gv::mPlayerControlled, 0);
    player_create::StateAndMovement(self, other);
    player_create::BurnAndFlash(self);
    game::Set(self, gv::mCharacterName, "Player");
    game::Set(self, gv::mLandedPlatform, kNoone);
    player_create::Sprites(self, other);
    player_create::Companions(self, other);
    player_create::Flags(self);
    // The timeline starts from position 0 on this instance and advances from the first step.
    game::Set(self, bv::timeline_index, tl::tl_intro);
    game::Set(self, bv::timeline_position, 0);
    game::Set(self, bv::timeline_running, true);
}

void kwl_Object_o_CutscenePlayer_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    kwl_Object_o_Player_Destroy_0(self, other);
}

void kwl_Object_o_CutscenePlayer_Alarm_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_CutscenePlayer_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The fade uses the dt in force before this step overwrites it, and max keeps the alpha from
    // going below 0.
    const double dt = game::Global(gv::dt).Real();
    game::Set(self, gv::mFlashAlpha, std::max(0.0, Number(self, gv::mFlashAlpha) - dt * kFlashFade));
    // Until the next begin step every event sees the intro's own frame time.
    game::SetGlobal(gv::dt, kStepTime);
}

void kwl_Object_o_CutscenePlayer_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const CharacterController c(self, other, player_state::Character::kCutscene);
    const bool controlled = c.Flag(gv::mPlayerControlled);
    if (controlled)
        game::Run(kwl_Script_get_player_keypress, self, other, {0});
    // Runs whether or not the user steers, so the flags the timeline writes move the character
    // too.
    c.TakeDirection();
    // The width is read before RunState and used for the wrap after it.
    const double width = ViewWidth(self, other);
    c.RunState();
    if (controlled)
        WrapAcrossView(self, width);
    EndTheIntroBelowScreen(self, other);
}

void kwl_Object_o_CutscenePlayer_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    kwl_Object_o_Player_Other_7(self, other);
}

void kwl_Object_o_CutscenePlayer_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value storeX = game::Get(self, bv::x);
    const game::Value storeY = game::Get(self, bv::y);
    game::Set(self, gv::storeX, storeX);
    game::Set(self, gv::storeY, storeY);
    player_draw::Lit(self, other);
    // While steered, the copy on the other side of the view's middle, with
    // the flash drawn over it.
    double copyX = 0;
    // The copy goes to the opposite side: with a width of 320 and a half of 160, x 200 draws a
    // copy at -120 and x 100 one at 420; copyX keeps that position for the second pair of arrows.
    if (game::Get(self, gv::mPlayerControlled).Bool()) {
        const double width = ViewWidth(self, other);
        const double half = game::Run(kwl_Script___view_get, self, other, {kViewWidthProperty, 0}).Real() / 2;
        const double drawnX = Number(self, bv::x);
        game::Set(self, bv::x, game::Greater(drawnX, half) ? drawnX - width : drawnX + width);
        game::Call(bi::draw_self, self, other);
        copyX = Number(self, bv::x);
    }
    player_draw::Flash(self, other);
    // image_blend goes back to white after the flash, and x and y return to the stored values, so
    // the copy's position does not carry into the next step.
    game::Set(self, bv::image_blend, kWhite);
    game::Set(self, bv::x, storeX);
    game::Set(self, bv::y, storeY);
    // No arrows when mDrawArrows is off or the character is in the air state.
    if (!game::Get(self, gv::mDrawArrows).Bool() || game::Equal(game::Get(self, gv::mState), player_state::kAir))
        return;
    player_draw::BlinkArrows(self, kArrowBright, kArrowDim);
    player_draw::ArrowPair(self, other, storeX.Real());
    player_draw::ArrowPair(self, other, copyX);
}

void kwl_Object_o_CutscenePlayer_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
