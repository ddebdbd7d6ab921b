/*
 * Builds leaderboard tables on the runner's lists and maps. Create gives each table three lists
 * holding, row by row, the rank, the fitted name and the score text; Destroy frees them. The
 * global and friend tables send a Steam download request and keep its id in mScoreID. Their async
 * event matches that id, decodes the JSON text, and walks the root map, its "entries" list and
 * each entry map by structure mark, filling the rows and then freeing the decoded map. Draw_64
 * draws nothing until mDataReceived is set, then draws the caption and the rows scaled from room
 * to GUI coordinates.
 */
#include "game/scores/ScoreLists.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/scores/ScoresSupport.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(display_get_gui_width)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_transformed)
GAME_BUILTIN(ds_list_create)
GAME_BUILTIN(ds_list_destroy)
GAME_BUILTIN(ds_list_find_value)
GAME_BUILTIN(ds_list_set)
GAME_BUILTIN(ds_list_size)
GAME_BUILTIN(ds_map_destroy)
GAME_BUILTIN(ds_map_exists)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(json_decode)
GAME_BUILTIN(steam_download_friends_scores)
GAME_BUILTIN(steam_download_scores_around_user)
GAME_BUILTIN(string)
GAME_BUILTIN(string_copy)
GAME_BUILTIN(string_insert)
GAME_BUILTIN(string_length)
GAME_BUILTIN(string_width)
GAME_BUILTIN_VARIABLE(async_load)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kAroundFrom = -4;
constexpr double kAroundTo = 5;
constexpr int kFriendRows = 10;
constexpr double kNameWidth = 120;
constexpr double kScoreColumn = 170;
constexpr double kNameColumn = 18;
constexpr double kCaptionAbove = 30;
constexpr double kRowHeight = 18;
constexpr double kRowScale = 0.75;
constexpr double kAlignLeft = 0;
constexpr double kAlignCentre = 1;
constexpr double kAlignRight = 2;

// ---- reading the decoded entries ----------------------------------------------
// The answer's JSON comes from outside: each level is used only when it is
// the structure the table expects (a list of entry maps under "entries").

bool Marked(const RValue& value, uint32_t mark)
{
    // A map mark wins over a list mark, as the structures count them.
    if ((value.kind & DS_MARK_MAP) != 0)
        return mark == DS_MARK_MAP;
    // For a value without the map mark, any matching bit of `mark` is enough.
    return (value.kind & mark) != 0;
}

// The list nested under `key` of the map, or -1.
int32_t NestedList(int32_t map, const char* key)
{
    // Held for the whole lookup, so the map cannot change while its entry is read.
    DsLock lock;
    const CDS_Map* holder = DsMap_Get(map);
    const game::Value name(key);
    const DsMapEntry* entry = holder != nullptr ? holder->Find(&name.Raw()) : nullptr;
    if (entry == nullptr || !Marked(entry->value, DS_MARK_LIST))
        return -1;
    // Returns the nested list's index, which the ds_list builtins then take as their handle.
    return Value_ToInt32(&entry->value);
}

// The map nested at `position` of the list, or -1.
int32_t NestedMap(int32_t list, int32_t position)
{
    const auto* holder = static_cast<const CDS_List*>(DsTable_Get(&DsListTable, list));
    const RValue* item = holder != nullptr ? holder->GetItem(position) : nullptr;
    if (item == nullptr || !Marked(*item, DS_MARK_MAP))
        return -1;
    return Value_ToInt32(item);
}

// ---- filling the rows ------------------------------------------------------------

// The rows' font: global `highscoreFont` once something has chosen one,
// else the small font.
game::Value RowFont()
{
    const game::Value font = game::Global(gv::highscoreFont);
    // A string or undefined global falls back to fnt_small; any other value is taken as a font.
    return font.IsUndefined() || font.IsString() ? game::Value(fnt::fnt_small) : font;
}

// The score with a point before its last two characters: 1234 shows as
// 12.34, 50 as .50 and 7 as .7.
game::Value ScoreText(CInstance* self, CInstance* other, const game::Value& score)
{
    const game::Value text = game::Call(bi::string, self, other, {score});
    const double length = game::Call(bi::string_length, self, other, {text}).Real();
    // string_insert counts from 1, so position length − 1 is before the last two characters. For a
    // four-digit score that is position 3.
    return game::Call(bi::string_insert, self, other, {".", text, length - 1});
}

// The name cut from its end until it fits the column, then "..." when
// anything was cut. A name that is not a text is shown as its text form.
game::Value FittedName(CInstance* self, CInstance* other, const game::Value& stored)
{
    game::Value name = stored.IsString() ? stored : game::Call(bi::string, self, other, {stored});
    bool cut = false;
    // Measured in the font FillRows has just set. The name loses one character from its end per
    // pass, and an empty name never enters the loop.
    while (game::Greater(game::Call(bi::string_width, self, other, {name}), kNameWidth)) {
        const double length = game::Call(bi::string_length, self, other, {name}).Real();
        name = game::Call(bi::string_copy, self, other, {name, 1, length - 1});
        cut = true;
    }
    if (!cut)
        return name;
    return game::Value((std::string(name.Text()) + "...").c_str());
}

void SetRow(CInstance* self, CInstance* other, const CodeVariableRef& list, int row, const game::Value& value)
{
    game::Call(bi::ds_list_set, self, other, {game::Get(self, list), row, value});
}

void FillRows(CInstance* self, CInstance* other, int32_t entries, int maxRows)
{
    game::Call(bi::draw_set_font, self, other, {RowFont()});
    const int size = game::Call(bi::ds_list_size, self, other, {entries}).Int();
    // The global table passes the largest int, so it takes every entry returned; the friend table
    // stops at 10.
    const int rows = std::min(size, maxRows);
    int row = 0;
    for (int i = 0; i < rows; ++i) {
        const int32_t entry = NestedMap(entries, i);
        if (entry < 0)
            continue;  // not an entry: skipped, the rows stay packed
        const auto field = [&](const char* key) { return game::Call(bi::ds_map_find_value, self, other, {entry, key}); };
        SetRow(self, other, gv::mNamelist, row, FittedName(self, other, field("name")));
        SetRow(self, other, gv::mScorelist, row, ScoreText(self, other, field("score")));
        SetRow(self, other, gv::mRanklist, row, field("rank"));
        ++row;
    }
}

// The Steam event of a table: the answer to its own request fills the rows.
void ReceiveEntries(CInstance* self, CInstance* other, int maxRows)
{
    const game::Value load = game::Get(self, bv::async_load);
    // Every table with this event sees each Steam answer, so the id keeps the global and friend
    // tables from taking each other's results.
    const game::Value id = game::Call(bi::ds_map_find_value, self, other, {load, "id"});
    if (!game::Equal(id, game::Get(self, gv::mScoreID)))
        return;
    // A failed download answers the number 0 for its entries: the table
    // stays hidden, as it does for anything else that is no JSON text.
    const game::Value text = game::Call(bi::ds_map_find_value, self, other, {load, "entries"});
    if (!text.IsString())
        return;
    const game::Value map = game::Call(bi::json_decode, self, other, {text});
    // json_decode puts a top-level value that is not an object under the key "default". Such an
    // answer is freed and ignored.
    if (game::Call(bi::ds_map_exists, self, other, {map, "default"}).Bool()) {
        game::Call(bi::ds_map_destroy, self, other, {map});
        return;
    }
    const int32_t entries = NestedList(map.Int(), "entries");
    if (entries >= 0) {
        // Set before filling, so a valid answer with an empty list still shows the caption with no
        // rows.
        game::Set(self, gv::mDataReceived, true);
        FillRows(self, other, entries, maxRows);
    }
    game::Call(bi::ds_map_destroy, self, other, {map});
}

void DrawRow(CInstance* self, CInstance* other, double x, double y, const game::Value& text, double scale)
{
    game::Call(bi::draw_text_transformed, self, other, {x, y, text, scale, scale, 0});
}

game::Value Row(CInstance* self, CInstance* other, const CodeVariableRef& list, double row)
{
    return game::Call(bi::ds_list_find_value, self, other, {game::Get(self, list), row});
}

}  // namespace

void kwl_Object_o_ScoreList_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    for (const CodeVariableRef* list : {&gv::mNamelist, &gv::mScorelist, &gv::mRanklist})
        game::Set(self, *list, game::Call(bi::ds_list_create, self, other));
    // In front of the colour pass when there is one; a room without it
    // keeps the table at its own depth.
    if (game::Exists(self, other, obj::o_GfxPostprocessing))
        game::Set(self, bv::depth, game::GetOf(obj::o_GfxPostprocessing, bv::depth).Real() - 1);
    game::Set(self, gv::mCaption, "TEST");
    game::Set(self, gv::mDataReceived, false);
}

void kwl_Object_o_ScoreList_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    for (const CodeVariableRef* list : {&gv::mNamelist, &gv::mScorelist, &gv::mRanklist})
        game::Call(bi::ds_list_destroy, self, other, {game::Get(self, *list)});
}

void kwl_Object_o_ScoreList_Draw_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_ScoreList_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, gv::mDataReceived).Bool())
        return;
    // The room-to-GUI factor: a GUI 1280 wide over a view 320 wide gives 4. Row 2 of a table at y
    // 100 is then drawn at (100 + 36) × 4 = 544.
    const double s = game::Call(bi::display_get_gui_width, self, other).Real() /
                     game::Call(bi::camera_get_view_width, self, other, {game::Get(self, bv::view_camera, 0)}).Real();
    game::CallScript(scr::set_font, self, other, {game::Run(kwl_Script_get_locale, self, other), fnt::fnt_menu});
    const double x = game::Get(self, bv::x).Real();
    const double y = game::Get(self, bv::y).Real();
    // The right edge of the score column. The caption is centred halfway between the table's left
    // edge and this point.
    const double scoreX = (x + kScoreColumn) * s;
    game::Call(bi::draw_set_halign, self, other, {kAlignCentre});
    DrawRow(self, other, (x * s + scoreX) / 2, (y - kCaptionAbove) * s, game::Get(self, gv::mCaption), s);
    const double r = kRowScale * s;
    game::Call(bi::draw_set_font, self, other, {RowFont()});
    // The score list's size sets the row count, since FillRows writes all three lists for the same
    // rows.
    for (double i = 0; i < game::Call(bi::ds_list_size, self, other, {game::Get(self, gv::mScorelist)}).Real(); ++i) {
        const double rowY = (y + kRowHeight * i) * s;
        game::Call(bi::draw_set_halign, self, other, {kAlignLeft});
        DrawRow(self, other, x * s, rowY, Row(self, other, gv::mRanklist, i), r);
        DrawRow(self, other, (x + kNameColumn) * s, rowY, Row(self, other, gv::mNamelist, i), r);
        game::Call(bi::draw_set_halign, self, other, {kAlignRight});
        DrawRow(self, other, scoreX, rowY, Row(self, other, gv::mScorelist, i), r);
    }
}

void kwl_Object_o_ScoreList_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_GlobalScoreList_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // The inherited Create runs first, so the three lists exist before any answer can arrive. The
    // request asks for entries from 4 before to 5 after the player's own entry.
    game::Set(self, gv::mScoreID,
              game::Call(bi::steam_download_scores_around_user, self, other,
                         {game::GetOf(obj::o_GlobalVars, gv::leaderboardID), kAroundFrom, kAroundTo}));
    game::Set(self, gv::mCaption, game::Run(kwl_Script_get_text, self, other, {"leaderboard_global"}));
}

void kwl_Object_o_GlobalScoreList_Other_69(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // No cap here; the around-user request above already bounds how many entries arrive.
    ReceiveEntries(self, other, std::numeric_limits<int>::max());
}

void kwl_Object_o_GlobalScoreList_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_FriendScoreList_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // The request id is stored at once, so this table's async event can recognise the answer.
    game::Set(self, gv::mScoreID,
              game::Call(bi::steam_download_friends_scores, self, other,
                         {game::GetOf(obj::o_GlobalVars, gv::leaderboardID)}));
    game::Set(self, gv::mCaption, game::Run(kwl_Script_get_text, self, other, {"leaderboard_friends"}));
}

void kwl_Object_o_FriendScoreList_Other_69(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // A friends' board can be long, so only its first 10 entries become rows.
    ReceiveEntries(self, other, kFriendRows);
}

void kwl_Object_o_FriendScoreList_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
