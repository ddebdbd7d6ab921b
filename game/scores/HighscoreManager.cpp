/*
 * Holds the achievement and stat name maps and reacts to leaderboard upload results. Create builds
 * both maps and sets mUploadID to noone, and Destroy frees the maps. The async event (Other_69)
 * acts only on a "leaderboard_upload" event whose post_id equals mUploadID; it logs the result
 * and, on success, opens the leaderboards. An answer for any other post is dropped.
 */
#include "game/scores/HighscoreManager.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/scores/Achievements.h"

GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(ds_map_destroy)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(ds_map_set)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(async_load)

namespace {

// The runner's noone value, used as the starting mUploadID.
constexpr int32_t kNoone = -4;

const char* const kAchievementNames[] = {
    "achievement_5_enemy",     "achievement_10_enemy",    "achievement_easy_mode",     "achievement_easy_mode2",
    "achievement_mid_boss",    "achievement_hard_mode",   "achievement_hard_mode2",    "achievement_final_boss",
    "achievement_tutorial",    "achievement_first_unlock", "achievement_hardcore",     "achievement_true_quorbler",
    "achievement_toast",
};

const char* const kStatNames[] = {"stat_total_deaths", "stat_final_boss_beaten_count"};

// A map whose keys are the names and whose values are the names again.
template <size_t N>
game::Value NameTable(CInstance* self, CInstance* other, const char* const (&names)[N])
{
    const game::Value map = game::Call(bi::ds_map_create, self, other);
    // Each name maps to itself, so a lookup by name gives the same id string.
    for (const char* name : names)
        game::Call(bi::ds_map_set, self, other, {map, name, name});
    return map;
}

game::Value Entry(CInstance* self, CInstance* other, const char* key)
{
    // Reads one key of the current async_load map.
    return game::Call(bi::ds_map_find_value, self, other, {game::Get(self, bv::async_load), key});
}

std::string TextOf(CInstance* self, CInstance* other, const game::Value& value)
{
    return game::Call(bi::string, self, other, {value}).Text();
}

}  // namespace

void kwl_Object_o_HighscoreManager_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Both maps are owned by this instance and freed in Destroy.
    game::Set(self, gv::mAchievementIDs, NameTable(self, other, kAchievementNames));
    game::Set(self, gv::mStatIDs, NameTable(self, other, kStatNames));
    game::Set(self, gv::mConsecutiveEnemyCount, 0);
    game::Set(self, gv::mUploadID, kNoone);
}

void kwl_Object_o_HighscoreManager_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::ds_map_destroy, self, other, {game::Get(self, gv::mAchievementIDs)});
    game::Call(bi::ds_map_destroy, self, other, {game::Get(self, gv::mStatIDs)});
}

void kwl_Object_o_HighscoreManager_Other_69(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const game::Value type = Entry(self, other, "event_type");
    // IsString is checked first, so an event_type that is missing or not text is ignored rather
    // than converted.
    if (!type.IsString() || std::string(type.Text()) != "leaderboard_upload")
        return;
    const game::Value post = Entry(self, other, "post_id");
    // Results for other posts are dropped.
    if (!game::Equal(post, game::Get(self, gv::mUploadID)))
        return;
    const game::Value board = Entry(self, other, "lb_name");
    const game::Value success = Entry(self, other, "success");
    const game::Value score = Entry(self, other, "score");
    const game::Value updated = Entry(self, other, "updated");
    // The result is logged whether or not the upload succeeded.
    const std::string line = "leaderboard post id:" + TextOf(self, other, post) + " to lb:" +
                             TextOf(self, other, board) + " with score:" + TextOf(self, other, score) +
                             " updated=" + TextOf(self, other, updated);
    game::Call(bi::show_debug_message, self, other, {line.c_str()});
    if (!success.Bool())
        return;
    game::Call(bi::show_debug_message, self, other, {">>>Show leaderboard"});
    // The leaderboards open only after a successful upload.
    game::Run(kwl_Script_show_leaderboards, self, other);
}

void kwl_Object_o_HighscoreManager_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
