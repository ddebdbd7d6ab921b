#pragma once
// o_HighscoreManager: made once by the first room and kept from room to
// room; it holds the achievement and stat identifiers and reports the
// result of a score post it waits for (none is ever made in this build).

class CInstance;

void kwl_Object_o_HighscoreManager_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_HighscoreManager_Destroy_0(CInstance* self, CInstance* other);
// The Steam asynchronous event: a "leaderboard_upload" result for the post
// waited for is written to the debug output.
void kwl_Object_o_HighscoreManager_Other_69(CInstance* self, CInstance* other);
void kwl_Object_o_HighscoreManager_PreCreate_0(CInstance* self, CInstance* other);
