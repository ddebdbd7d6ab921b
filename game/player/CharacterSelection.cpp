/*
 * Runs the select-screen scripts. They read o_CharacterData's tables (characters, prices,
 * descriptions, display names) and o_SaveData's coins and lists, then write captions, tints,
 * prompt offsets and visibility onto the other screen instances. set_character_name_display clears
 * both tints and fills the description. It then branches on the carousel sprite's mLocked flag
 * into ShowLocked or ShowUnlocked, and last tweens the caption's x scale from 0 to 1.
 * unlock_character and set_character_beaten_boss change the save lists; of the two, only
 * unlock_character calls save_data.
 */
#include "game/player/CharacterSelection.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/SaveData.h"
#include "game/foundation/Text.h"
#include "game/foundation/WithEach.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(ds_list_add)
GAME_BUILTIN(ds_list_find_index)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(event_user)
GAME_BUILTIN(instance_activate_object)
GAME_BUILTIN(instance_deactivate_object)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(ystart)
GAME_BUILTIN_VARIABLE(visible)

namespace {

constexpr double kPromptDrop = 20;
constexpr double kPromptSeconds = 0.25;
constexpr double kBorderPoor = 100;
constexpr double kBorderPoorSeconds = 0.2;
constexpr double kBorderShown = 5;
constexpr double kBorderShownSeconds = 0.35;
constexpr double kNamePopSeconds = 0.25;
constexpr double kLockedDescriptionDrop = 10;

// A tween of one of `self`'s variables, played once, in seconds, at once.
void Tween(CInstance* self, CInstance* other, int32_t setter, int32_t ease, double seconds, const game::Value& from,
           double to)
{
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), setter, ease, 0, true, 0, seconds, from, to});
}

// `map` names a variable of o_CharacterData that holds a ds_map, and `key` is looked up in it.
game::Value MapValue(CInstance* self, CInstance* other, const CodeVariableRef& map, const game::Value& key)
{
    return game::Call(bi::ds_map_find_value, self, other, {game::GetOf(obj::o_CharacterData, map), key});
}

// ds_list_find_index answers -1 for an absent entry, so any other index means the name is present,
// however many times it appears.
bool Listed(CInstance* self, CInstance* other, const game::Value& list, const game::Value& name)
{
    return !game::Equal(game::Call(bi::ds_list_find_index, self, other, {list, name}), -1);
}

bool Saved(CInstance* self, CInstance* other, const CodeVariableRef& list, const game::Value& name)
{
    return Listed(self, other, game::GetOf(obj::o_SaveData, list), name);
}

// Sets the offset to 20 at once and then tweens it from 20 to 0. The prompt appears 20 pixels low
// and bounces up to rest.
void DropPrompt(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mMovementOffsetY, kPromptDrop);
    Tween(self, other, scr::mMovementOffsetY__, scr::EaseOutBounce, kPromptSeconds, kPromptDrop, 0);
}

// The drop is measured from ystart, not from the current y, so repeated calls never add up. Locked
// uses 10 and unlocked uses 0, which restores the start position.
void PlaceDescription(CInstance* self, CInstance* other, double drop)
{
    player_with::Each(self, other, obj::o_CharacterDescription, [drop](CInstance* box, CInstance*) {
        game::Set(box, bv::y, game::Get(box, bv::ystart).Real() + drop);
        return true;
    });
}

// The confirm label is always deactivated here. The rest depends on whether coins ≥ price.
void ShowLocked(CInstance* self, CInstance* other, const game::Value& name)
{
    const game::Value price = MapValue(self, other, gv::prices, name);
    game::Call(bi::instance_deactivate_object, self, other, {obj::o_FlashingConfirmLabel});
    // Affordable means coins are not below the price. With a price of 300, 300 coins shows the
    // unlock prompt, while 299 coins tweens the border out and tints the caption.
    if (!game::Less(game::GetOf(obj::o_SaveData, gv::coins), price)) {
        game::Call(bi::instance_activate_object, self, other, {obj::o_ShinyUnlock});
        player_with::Each(self, other, obj::o_ShinyUnlock, [](CInstance* prompt, CInstance* caller) {
            DropPrompt(prompt, caller);
            return true;
        });
        // Only the affordable branch writes mActive to false. The unaffordable branch leaves the
        // coin ad button as it was.
        game::SetOf(obj::o_CoinAdButton, gv::mActive, false);
    } else {
        player_with::Each(self, other, obj::o_SpikyBG, [](CInstance* border, CInstance* caller) {
            // From where the border stands; a border that never moved stands at 0.
            const game::Value offset = game::Get(border, gv::mOffset);
            Tween(border, caller, scr::mOffset__, scr::EaseOutCubic, kBorderPoorSeconds,
                  offset.IsUndefined() ? game::Value(0) : offset, kBorderPoor);
            return true;
        });
        game::Call(bi::instance_deactivate_object, self, other, {obj::o_ShinyUnlock});
        // This tint is set only when the character cannot be afforded; set_character_name_display
        // cleared it just before.
        game::SetOf(obj::o_CharacterName, gv::mToTint, true);
    }
    const std::string caption = std::string("???\n") + game::Run(kwl_Script_get_text, self, other, {"cost"}).Text() +
                                game::Call(bi::string, self, other, {price}).Text();
    game::SetOf(obj::o_CharacterName, gv::mCaption, caption.c_str());
    PlaceDescription(self, other, kLockedDescriptionDrop);
    // The description is tinted for any locked character, affordable or not, and the medal is
    // hidden.
    game::SetOf(obj::o_CharacterDescription, gv::mToTint, true);
    game::SetOf(obj::o_MedalDisplay, bv::visible, false);
}

// The confirm label is reactivated, and the name is written into o_SaveData's charName. This
// function does not call save_data.
void ShowUnlocked(CInstance* self, CInstance* other, const game::Value& name)
{
    game::Call(bi::instance_activate_object, self, other, {obj::o_FlashingConfirmLabel});
    player_with::Each(self, other, obj::o_FlashingConfirmLabel, [](CInstance* prompt, CInstance* caller) {
        // Each confirm label is reset to visible with its elapsed counter at 0 and the 20-pixel
        // drop, then bounced up to rest.
        game::Set(prompt, gv::mMovementOffsetY, kPromptDrop);
        game::Set(prompt, bv::visible, true);
        game::Set(prompt, gv::mElapsed, 0);
        Tween(prompt, caller, scr::mMovementOffsetY__, scr::EaseOutBounce, kPromptSeconds, kPromptDrop, 0);
        return true;
    });
    player_with::Each(self, other, obj::o_SpikyBG, [](CInstance* border, CInstance* caller) {
        // Snaps the border offset to 5 and eases it to 0, the reverse direction of the locked
        // border tween.
        game::Set(border, gv::mOffset, kBorderShown);
        Tween(border, caller, scr::mOffset__, scr::EaseOutCubic, kBorderShownSeconds, kBorderShown, 0);
        return true;
    });
    game::Call(bi::instance_deactivate_object, self, other, {obj::o_ShinyUnlock});
    game::SetOf(obj::o_CoinAdButton, gv::mActive, false);
    game::SetOf(obj::o_SaveData, gv::charName, name);
    const game::Value shown = MapValue(self, other, gv::characterNames, name);
    // A name with no display-name entry gets an empty caption instead of undefined.
    game::SetOf(obj::o_CharacterName, gv::mCaption, shown.IsUndefined() ? game::Value("") : shown);
    PlaceDescription(self, other, 0);
    // The medal appears only for characters listed as having beaten the final boss. User event 0
    // runs on each medal before it is made visible.
    if (Saved(self, other, gv::beatenBossCharacters, name)) {
        player_with::Each(self, other, obj::o_MedalDisplay, [](CInstance* medal, CInstance*) {
            game::Call(bi::event_user, medal, medal, {0});
            game::Set(medal, bv::visible, true);
            return true;
        });
    } else {
        game::SetOf(obj::o_MedalDisplay, bv::visible, false);
    }
}

}  // namespace

// `index` picks the name from o_CharacterData's characters list, but the locked flag comes from
// the carousel's own mSprites[mCharIndex]. The caller must keep mCharIndex and `index` pointing at
// the same character. Both tints are cleared first, so only ShowLocked can leave them on.
RValue& kwl_Script_set_character_name_display(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args)
{
    GAME_ROUTINE();
    const int32_t index = game::Arg(argc, args, 0).Int();
    const game::Value name = game::GetOf(obj::o_CharacterData, gv::characters, index);
    game::SetOf(obj::o_CharacterName, gv::mToTint, false);
    game::SetOf(obj::o_CharacterDescription, gv::mCaption, MapValue(self, other, gv::characterDescriptions, name));
    game::SetOf(obj::o_CharacterDescription, gv::mToTint, false);
    const game::Value sprite = game::Get(self, gv::mSprites, game::Get(self, gv::mCharIndex).Int());
    // The stored sprite entry is used as an instance id whose mLocked decides the branch.
    if (game::GetOf(sprite.Int(), gv::mLocked).Bool())
        ShowLocked(self, other, name);
    else
        ShowUnlocked(self, other, name);
    // The caption's x scale pops from 0 to 1 after its text has been set, so the new name is what
    // grows in.
    player_with::Each(self, other, obj::o_CharacterName, [](CInstance* caption, CInstance* caller) {
        Tween(caption, caller, scr::image_xscale__, scr::EaseOutBounce, kNamePopSeconds, 0, 1);
        return true;
    });
    return result;
}

// The checks run in order: already unlocked returns, then no price or too few coins returns, and
// only then is the name added, paid for and saved.
RValue& kwl_Script_unlock_character(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value name = game::Arg(argc, args, 0);
    if (Saved(self, other, gv::unlockedCharacters, name))
        return result;
    // Only what can be afforded is bought: the coins never go below zero,
    // whichever way the unlock was started.
    const game::Value price = MapValue(self, other, gv::prices, name);
    const game::Value coins = game::GetOf(obj::o_SaveData, gv::coins);
    if (price.IsUndefined() || game::Less(coins, price))
        return result;
    game::Call(bi::ds_list_add, self, other, {game::GetOf(obj::o_SaveData, gv::unlockedCharacters), name});
    // Worked example: 500 coins and a price of 300 leave 200. A price of 0 still lists the
    // character and saves, with the coins unchanged.
    if (game::Greater(price, 0))
        game::SetOf(obj::o_SaveData, gv::coins, coins.Real() - price.Real());
    game::Run(kwl_Script_save_data, self, other);
    return result;
}

// Every o_SaveData instance is checked and given the name at most once. Nothing is saved here.
RValue& kwl_Script_set_character_beaten_boss(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args)
{
    GAME_ROUTINE();
    const game::Value name = game::Arg(argc, args, 0);
    player_with::Each(self, other, obj::o_SaveData, [&name](CInstance* save, CInstance* caller) {
        const game::Value beaten = game::Get(save, gv::beatenBossCharacters);
        if (!Listed(save, caller, beaten, name))
            game::Call(bi::ds_list_add, save, caller, {beaten, name});
        return true;
    });
    return result;
}
