/*
 * Runs a vertical menu of element instances kept in three parallel arrays: the ids in mUIElements
 * and their offsets from the container in mUIElementsX and mUIElementsY. Each step, unless a
 * transition out exists, puts every element at its offset with its idle sprite and then gives one
 * element the selected sprite. In mState 0 the first element is highlighted, and in mState 1 up
 * and down move mActiveIndex with key-repeat timing. The indicator sprite beside the active
 * element draws either normally or into the colour pass on the GUI layer.
 */
#include "game/ui/UIContainer.h"

#include <cmath>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/HudText.h"
#include "game/ui/MenuChrome.h"
#include "game/player/InputQueries.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random_range)
GAME_BUILTIN(sprite_get_number)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kNoInstance = -4;
constexpr double kMoveSoundPriority = 50;
constexpr double kMovePitchLow = 0.8;
constexpr double kMovePitchHigh = 0.92;
constexpr int kRepeatsBeforeFastest = 5;
constexpr double kIndicatorFps = 10;
constexpr double kIndicatorLeft = 70;
constexpr double kSwaySpeed = 5;
constexpr double kSwayPixels = 4;
constexpr double kWhite = 16777215;

int32_t Count(CInstance* self, CInstance* other)
{
    return game::Call(bi::array_length_1d, self, other, {game::Get(self, gv::mUIElements)}).Int();
}

int32_t Element(CInstance* self, int32_t index) { return game::Get(self, gv::mUIElements, index).Int(); }

void ShowSelected(CInstance* self, int32_t index)
{
    const int32_t element = Element(self, index);
    game::SetOf(element, bv::sprite_index, game::GetOf(element, gv::mSelectedSprite));
}

void PlaceElements(CInstance* self, int32_t count)
{
    const double left = game::Get(self, bv::x).Real();
    const double top = game::Get(self, bv::y).Real();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t element = Element(self, i);
        game::SetOf(element, bv::x, left + game::Get(self, gv::mUIElementsX, i).Real());
        game::SetOf(element, bv::y, top + game::Get(self, gv::mUIElementsY, i).Real());
        // Every element goes back to idle here, and the step sets the one selected sprite
        // afterwards, so at most one element shows it.
        game::SetOf(element, bv::sprite_index, game::GetOf(element, gv::mIdleSprite));
    }
}

// One move of the selection: a click at a fresh pitch, and the wait before
// a held direction may move again.
void Move(CInstance* self, CInstance* other)
{
    const game::Value pitch = game::Call(bi::random_range, self, other, {kMovePitchLow, kMovePitchHigh});
    game::CallScript(scr::play_audio, self, other, {snd::snd_00, kMoveSoundPriority, false, pitch});
    const game::Value moves = game::Get(self, gv::mMoveCount);
    // Sets the wait before the next repeat: 0.5 s after the first move of a hold, 0.2 s after the
    // second to sixth moves, and 0.1 s after the seventh and later. mMoveCount counts the moves
    // already made.
    game::Set(self, gv::mPressElapsed,
              game::Get(self, game::Equal(moves, 0) ? gv::mPressBigInterval : gv::mPressSmallInterval));
    if (game::Greater(moves, kRepeatsBeforeFastest))
        game::Set(self, gv::mPressElapsed, game::Get(self, gv::mPressSmallestInterval));
    game::Set(self, gv::mMoveCount, moves.Real() + 1);
}

void MoveSelection(CInstance* self, CInstance* other, int32_t count, double dt)
{
    // The wait counts down by the frame time, and a move is due once it reaches zero or below.
    game::Set(self, gv::mPressElapsed, game::Get(self, gv::mPressElapsed).Real() - dt);
    const bool up = game::Run(kwl_Script_is_up_down, self, other).Bool();
    const bool down = game::Run(kwl_Script_is_down_down, self, other).Bool();
    const bool due = !game::Greater(game::Get(self, gv::mPressElapsed), 0);
    const int32_t active = game::Get(self, gv::mActiveIndex).Int();
    // With both directions held, up wins.
    if (up && due) {
        Move(self, other);
        // Up from 0 wraps to the last index; with 4 elements, 0 goes to 3.
        game::Set(self, gv::mActiveIndex, active - 1 < 0 ? count - 1 : active - 1);
    } else if (down && due) {
        Move(self, other);
        // Down wraps with the modulo, so index 3 of 4 goes to 0. count is above zero here because
        // the step checks it.
        game::Set(self, gv::mActiveIndex, (active + 1) % count);
    } else if (!up && !down) {
        game::Set(self, gv::mPressElapsed, 0);
        game::Set(self, gv::mMoveCount, 0);
    }
    ShowSelected(self, game::Get(self, gv::mActiveIndex).Int());
}

// The indicator beside the selected element, only once the menu is active.
void DrawIndicator(CInstance* self, CInstance* other)
{
    if (!game::Equal(game::Get(self, gv::mState), 1) || Count(self, other) == 0)
        return;
    const double elapsed = game::Get(self, gv::mIndicatorElapsed).Real();
    const double frames = game::Call(bi::sprite_get_number, self, other, {spr::spr_132}).Real();
    // The animation frame runs at 10 per second, looped over the sprite's frames; at 1.37 s it is
    // 13, which becomes frame 1 on a four-frame sprite.
    const double frame = std::fmod(std::floor(elapsed * kIndicatorFps), frames);
    const int32_t element = Element(self, game::Get(self, gv::mActiveIndex).Int());
    // Placed 70 px left of the element and swaying ±4 px with sin(elapsed × 5).
    const double left = game::GetOf(element, bv::x).Real() - kIndicatorLeft + std::sin(elapsed * kSwaySpeed) * kSwayPixels;
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_132, frame, left, game::GetOf(element, bv::y), 1, 1, 0, kWhite,
                game::Get(self, bv::image_alpha)});
}

}  // namespace

void kwl_Object_o_UIContainer_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mUIElements, kNoInstance);
    game::Set(self, gv::mUIElementsX, kNoInstance);
    game::Set(self, gv::mUIElementsY, kNoInstance);
    game::Set(self, gv::mState, 0);
    game::Set(self, gv::mActiveIndex, 0);
    // Key-repeat waits in seconds, read by Move.
    game::Set(self, gv::mPressBigInterval, 0.5);
    game::Set(self, gv::mPressSmallInterval, 0.2);
    game::Set(self, gv::mPressSmallestInterval, 0.1);
    game::Set(self, gv::mPressElapsed, 0);
    game::Set(self, gv::mMoveCount, 0);
    game::Set(self, gv::mIndicatorElapsed, 0);
    game::Set(self, gv::mActivated, 0);
}

void kwl_Object_o_UIContainer_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int32_t count = Count(self, other);
    // The elements are destroyed with their container, so a closed menu leaves none behind.
    for (int32_t i = 0; i < count; ++i)
        game::Call(bi::instance_destroy, self, other, {Element(self, i)});
}

void kwl_Object_o_UIContainer_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While a transition out exists, the menu freezes: nothing is placed, the clock stops and the
    // selection does not move.
    if (game::Call(bi::instance_exists, self, other, {obj::o_TransitionOut}).Bool())
        return;
    const double dt = game::Global(gv::dt2).Real();
    // A container without elements has nothing to place, highlight or
    // select: only its indicator clock runs.
    const int32_t count = Count(self, other);
    PlaceElements(self, count);
    const game::Value state = game::Get(self, gv::mState);
    // In state 0 the first element is highlighted without changing mActiveIndex.
    if (count > 0 && game::Equal(state, 0))
        ShowSelected(self, 0);
    game::Set(self, gv::mIndicatorElapsed, game::Get(self, gv::mIndicatorElapsed).Real() + dt);
    if (count > 0 && game::Equal(state, 1))
        MoveSelection(self, other, count, dt);
}

void kwl_Object_o_UIContainer_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!menu::Preprocessing(self, other))
        DrawIndicator(self, other);
}

void kwl_Object_o_UIContainer_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Nothing this frame while the colour pass has no surface yet (made in
    // its pre-draw) or has lost it.
    if (!hud::TargetPreprocessing(self, other))
        return;
    DrawIndicator(self, other);
    game::Call(bi::surface_reset_target, self, other);
}

void kwl_Object_o_UIContainer_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
