/*
 * Builds and drives the character-select row. Create copies the roster, spawns one `o_CharSprite`
 * per character 75 pixels apart, and records each sprite and its home x in the parallel arrays
 * `mSprites` and `mSpritesX`. It then centres the saved character. Each Step places every sprite
 * at `mFocusOffsetX` plus its home x, eases that offset toward `mTargetFocusOffsetX`, and reads
 * held left/right through repeat timers. A move asks the old and the new sprite to change state
 * through their `mNextState`/exit protocol, wraps the index at both ends, and updates the name
 * display.
 */
#include "game/player/CharacterCarousel.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ScriptArrays.h"
#include "game/player/CharacterSelection.h"
#include "game/player/CharacterState.h"
#include "game/player/InputQueries.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(ds_list_find_index)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_speed)

namespace {

// Pixel gap between home positions; also the extra width added to the row span.
constexpr double kSpacing = 75;
constexpr double kIdleSpeed = 0.2;
// Fraction of the remaining gap the focus covers each step is 20 × dt. At dt = 0.0167 that is
// about a third, so the slide is an ease-out.
constexpr double kSlideRate = 20;
constexpr double kInputDelay = 0.3;
constexpr double kFirstRepeat = 0.5;
constexpr double kRepeat = 0.2;
constexpr double kFastRepeat = 0.1;
// Compared with Greater, so move counts 0 wait 0.5 s, counts 1–5 wait 0.2 s, and from the seventh
// move on the wait is 0.1 s.
constexpr double kFastAfterMoves = 5;
constexpr double kMovePriority = 50;
// Values written to a sprite's `mState`/`mNextState`; kExit is written to `mInnerState` to start
// the sprite's exit phase.
constexpr double kSelected = 0;
constexpr double kUnselected = 1;
constexpr double kExit = 2;

double Num(CInstance* self, const CodeVariableRef& variable) { return game::Get(self, variable).Real(); }

double CentreX(CInstance* self, CInstance* other)
{
    return game::CallScript(scr::get_screencenter_x, self, other).Real();
}

double HomeX(CInstance* self, int32_t index) { return game::Get(self, gv::mSpritesX, index).Real(); }

int32_t SpriteAt(CInstance* self, int32_t index) { return game::Get(self, gv::mSprites, index).Int(); }

// Goes through the sprite's own exit phase instead of writing `mState`, so the sprite switches
// when it next handles its exit, one step after the request.
void Request(int32_t sprite, double state)
{
    game::SetOf(sprite, gv::mNextState, state);
    game::SetOf(sprite, gv::mInnerState, kExit);
}

// The sprite of one character, at its home place in the row.
void MakeSprite(CInstance* self, CInstance* other, int32_t index, const game::Value& name)
{
    const double home = Num(self, bv::x) + kSpacing * index;
    const int32_t sprite =
        game::Run(kwl_Script_instance_create, self, other, {home, game::Get(self, bv::y), obj::o_CharSprite}).Int();
    // The asset name is built from the character name plus "idle" and then resolved to a sprite
    // index.
    const game::Value spriteName = game::Run(kwl_Script_get_actual_sprite_name, self, other, {name, "idle"});
    game::SetOf(sprite, bv::sprite_index, game::Call(bi::asset_get_index, self, other, {spriteName}));
    game::SetOf(sprite, bv::image_speed, kIdleSpeed);
    game::Set(self, gv::mSprites, sprite, index);
    game::Set(self, gv::mSpritesX, home, index);
    // Only a character matching the saved name is marked selected. If no name matches,
    // `mCharIndex` keeps the 0 set in Create, but no sprite starts in kSelected.
    if (game::Equal(name, game::GetOf(obj::o_SaveData, gv::charName))) {
        game::Set(self, gv::mCharIndex, index);
        game::SetOf(sprite, gv::mState, kSelected);
    } else {
        game::SetOf(sprite, gv::mState, kUnselected);
    }
    const game::Value unlocked = game::GetOf(obj::o_SaveData, gv::unlockedCharacters);
    // `ds_list_find_index` gives -1 for an absent name; only names present in the unlocked list
    // clear `mLocked`.
    if (!game::Equal(game::Call(bi::ds_list_find_index, self, other, {unlocked, name}), -1))
        game::SetOf(sprite, gv::mLocked, false);
}

void Move(CInstance* self, CInstance* other, int direction)
{
    game::CallScript(scr::play_audio, self, other,
                     {snd::snd_00, kMovePriority, false, game::Call(bi::random_range, self, other, {0.8, 0.92})});
    const double moves = Num(self, gv::mMoveCount);
    // The wait before the next repeat depends on the moves already made while the key is held, as
    // traced at kFastAfterMoves.
    double wait = game::Equal(moves, 0) ? Num(self, gv::mPressBigInterval) : Num(self, gv::mPressSmallInterval);
    if (game::Greater(moves, kFastAfterMoves))
        wait = Num(self, gv::mPressSmallestInterval);
    game::Set(self, gv::mPressElapsed, wait);
    game::Set(self, gv::mMoveCount, moves + 1);
    // Deselects the current sprite before the index changes, so both the leaving and the arriving
    // sprite get a request.
    Request(SpriteAt(self, game::Get(self, gv::mCharIndex).Int()), kUnselected);
    const int32_t total = game::GetOf(obj::o_CharacterData, gv::totalCharacters).Int();
    int32_t index = game::Get(self, gv::mCharIndex).Int() + direction;
    // Past either end the far character slides in from one place outside
    // the centre, as if the row went round.
    if (index >= total) {
        index = 0;
        game::Set(self, gv::mFocusOffsetX, CentreX(self, other) - HomeX(self, index) + kSpacing);
    } else if (index < 0) {
        index = total - 1;
        game::Set(self, gv::mFocusOffsetX, CentreX(self, other) - HomeX(self, index) - kSpacing);
    }
    game::Set(self, gv::mCharIndex, index);
    Request(SpriteAt(self, index), kSelected);
    // Called after `mCharIndex` is stored, with the new index.
    game::Run(kwl_Script_set_character_name_display, self, other, {index});
}

}  // namespace

void kwl_Object_o_CharacterDisplay_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int32_t total = game::GetOf(obj::o_CharacterData, gv::totalCharacters).Int();
    game::Value table = game::GetOf(obj::o_CharacterData, gv::characters);
    game::Value characters;
    // Every slot up to `totalCharacters` is filled; a slot the `characters` table lacks gets 0, so
    // `characters` has exactly `total` entries.
    for (int32_t i = total - 1; i >= 0; --i)
        foundation::SetElement(characters, i, i < foundation::ArrayLength(table) ? foundation::Element(table, i) : 0);
    game::Set(self, gv::mCharacters, characters);
    game::Set(self, gv::mCharIndex, 0);
    game::Set(self, gv::mHorizontalOffset, kSpacing);
    for (int32_t i = 0; i < foundation::ArrayLength(characters); ++i)
        MakeSprite(self, other, i, foundation::Element(characters, i));
    const int32_t count = foundation::ArrayLength(characters);
    // Only with at least one sprite, since the home x of indices 0 and count−1 must exist. For 4
    // characters the span is 225 + 75 = 300, the width of one full row.
    if (count > 0) {
        const int32_t selected = game::Get(self, gv::mCharIndex).Int();
        game::Set(self, gv::mTargetFocusOffsetX, CentreX(self, other) - HomeX(self, selected));
        // The focus starts at its target, so the row is already centred on the first frame instead
        // of sliding in.
        game::Set(self, gv::mFocusOffsetX, game::Get(self, gv::mTargetFocusOffsetX));
        game::Set(self, gv::mHorizontalSpan, HomeX(self, count - 1) - HomeX(self, 0) + kSpacing);
    }
    // A current character without a shown name (one the carousel does not
    // offer) leaves the caption empty.
    const game::Value name =
        game::Call(bi::ds_map_find_value, self, other,
                   {game::GetOf(obj::o_CharacterData, gv::characterNames), game::GetOf(obj::o_SaveData, gv::charName)});
    // An undefined map lookup becomes an empty string before it reaches the caption.
    game::SetOf(obj::o_CharacterName, gv::mCaption, name.IsUndefined() ? game::Value("") : name);
    game::Set(self, gv::mPressBigInterval, kFirstRepeat);
    game::Set(self, gv::mPressSmallInterval, kRepeat);
    game::Set(self, gv::mPressSmallestInterval, kFastRepeat);
    game::Set(self, gv::mPressElapsed, 0);
    game::Set(self, gv::mMoveCount, 0);
    game::Set(self, gv::mInputElapsed, 0);
}

void kwl_Object_o_CharacterDisplay_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int32_t count = foundation::ArrayLength(game::Get(self, gv::mSprites));
    if (count == 0)
        return;
    const double focus = Num(self, gv::mFocusOffsetX);
    // Sprites are placed with the focus from before this step's easing, so their positions trail
    // the eased value by one step.
    for (int32_t i = 0; i < count; ++i)
        game::SetOf(SpriteAt(self, i), bv::x, focus + HomeX(self, i));
    const double dt = game::Global(gv::dt).Real();
    game::Set(self, gv::mFocusOffsetX, focus + (Num(self, gv::mTargetFocusOffsetX) - focus) * kSlideRate * dt);
    // Positioning and easing above still run while an unlock or a menu is up; only input and the
    // target update are skipped.
    if (game::Call(bi::instance_exists, self, other, {obj::o_UnlockAnimation}).Bool() ||
        game::Call(bi::instance_exists, self, other, {obj::o_UIContainer}).Bool())
        return;
    // Incremented only on unblocked steps, so the 0.3 s start delay counts unblocked time only.
    game::Set(self, gv::mInputElapsed, Num(self, gv::mInputElapsed) + dt);
    if (game::Less(game::Get(self, gv::mInputElapsed), kInputDelay))
        return;
    // The repeat timer counts down by `dt2`, while the start delay and the easing use `dt`.
    game::Set(self, gv::mPressElapsed, Num(self, gv::mPressElapsed) - game::Global(gv::dt2).Real());
    const game::Value right = game::Run(kwl_Script_is_right_down, self, other);
    const game::Value left = game::Run(kwl_Script_is_left_down, self, other);
    // A move is due once the timer reaches zero or below; Move then reloads it.
    const bool due = !game::Greater(game::Get(self, gv::mPressElapsed), 0);
    // When both keys are held, right wins.
    if (game::Greater(right, 0.5) && due)
        Move(self, other, 1);
    else if (game::Greater(left, 0.5) && due)
        Move(self, other, -1);
    // Releasing both keys clears the timer and the count, so the next press moves at once and
    // starts again with the 0.5 s wait.
    if (!right.Bool() && !left.Bool()) {
        game::Set(self, gv::mPressElapsed, 0);
        game::Set(self, gv::mMoveCount, 0);
    }
    // Recomputed every unblocked step from the current index, which is what drives the slide after
    // a move or a wrap.
    game::Set(self, gv::mTargetFocusOffsetX,
              CentreX(self, other) - HomeX(self, game::Get(self, gv::mCharIndex).Int()));
}

void kwl_Object_o_CharacterDisplay_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
