/*
 * Shows the loaded text table one key at a time, for checking translations. Create takes the first
 * key of o_TextManager's mTexts into mKey. The draw event prints that key's text at the top left
 * in the locale's font and logs the key with the locale code. Space makes every text manager
 * switch language through its user event 0. The arrow keys step mKey through the map's keys,
 * wrapping around at either end.
 */
#include "game/foundation/TextTester.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(ds_map_find_first)
GAME_BUILTIN(ds_map_find_last)
GAME_BUILTIN(ds_map_find_next)
GAME_BUILTIN(ds_map_find_previous)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(depth)

namespace {

// Set as the tester's depth at create. In the runner's ordering, a lower depth draws over a higher
// one.
constexpr double kFrontDepth = -2000000;
constexpr double kWhite = 0xFFFFFF;
// Event type and number handed to event_perform, which select the text manager's user event 0
// handler.
constexpr int kEventOther = 7;
constexpr int kUserEvent0 = 10;

// Fetched anew each time rather than kept.
game::Value Texts() { return game::GetOf(obj::o_TextManager, gv::mTexts); }

// The key after (or before) the shown one in the table's own order, going
// round at the end; the ends are those of the table at this moment.
void Page(CInstance* self, CInstance* other, const game::Builtin& end, const game::Builtin& across,
          const game::Builtin& step)
{
    const game::Value texts = Texts();
    const game::Value key = game::Get(self, gv::mKey);
    // Example for the right arrow: when mKey equals the last key, it wraps to the first. Otherwise
    // it takes find_next of mKey.
    if (!game::Equal(key, game::Call(end, self, other, {texts})))
        game::Set(self, gv::mKey, game::Call(step, self, other, {texts, key}));
    else
        game::Set(self, gv::mKey, game::Call(across, self, other, {texts}));
}

}  // namespace

void kwl_Object_o_TextTester_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mKey, game::Call(bi::ds_map_find_first, self, other, {Texts()}));
    game::Set(self, bv::depth, kFrontDepth);
}

void kwl_Object_o_TextTester_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    // Passing fnt_menu means English is drawn in the menu font, while other locales get their own
    // fonts.
    game::Run(kwl_Script_set_font, self, other, {locale, fnt::fnt_menu});
    const game::Value key = game::Get(self, gv::mKey);
    const game::Value text = game::Call(bi::ds_map_find_value, self, other, {Texts(), key});
    // x and y are 10, line separation 24, wrap width 180, scale 0.75 on both axes, no rotation,
    // white on all four corners, full alpha.
    game::Call(bi::draw_text_ext_transformed_color, self, other,
               {10, 10, text, 24, 180, 0.75, 0.75, 0, kWhite, kWhite, kWhite, kWhite, 1});
    // string() converts both values, so the log line is built even when the key or the locale is
    // not a string.
    const std::string line = std::string(game::Call(bi::string, self, other, {key}).Text()) + " : " +
                             game::Call(bi::string, self, other, {locale}).Text();
    game::Call(bi::show_debug_message, self, other, {line.c_str()});
}

// Space: every text manager switches to its next language.
void kwl_Object_o_TextTester_KeyPress_32(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    player_with::Each(self, other, obj::o_TextManager, [](CInstance* manager, CInstance* with) {
        // Each manager runs as self, so each advances its own localeIndex and reloads its own
        // table.
        game::Call(bi::event_perform, manager, with, {kEventOther, kUserEvent0});
        return true;
    });
}

// Left arrow: the key before, the last after the first.
void kwl_Object_o_TextTester_KeyPress_37(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Page(self, other, bi::ds_map_find_first, bi::ds_map_find_last, bi::ds_map_find_previous);
}

// Right arrow: the key after, the first after the last.
void kwl_Object_o_TextTester_KeyPress_39(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Page(self, other, bi::ds_map_find_last, bi::ds_map_find_first, bi::ds_map_find_next);
}

void kwl_Object_o_TextTester_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Runs only the parent's pre-create event.
    game::Call(bi::event_inherited, self, other);
}
