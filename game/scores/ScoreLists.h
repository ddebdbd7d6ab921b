#pragma once
// The leaderboard tables: o_ScoreList keeps three parallel lists (ranks,
// names, score texts) and draws them on the GUI layer once entries have
// arrived; o_GlobalScoreList asks Steam for the entries around the
// player's rank, o_FriendScoreList for the friends' (at most 10 rows), and
// both fill the lists from the Steam event that answers their request.

class CInstance;

void kwl_Object_o_ScoreList_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ScoreList_Destroy_0(CInstance* self, CInstance* other);
// Empty: a table draws nothing in the room.
void kwl_Object_o_ScoreList_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ScoreList_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ScoreList_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_GlobalScoreList_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_GlobalScoreList_Other_69(CInstance* self, CInstance* other);
void kwl_Object_o_GlobalScoreList_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_FriendScoreList_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FriendScoreList_Other_69(CInstance* self, CInstance* other);
void kwl_Object_o_FriendScoreList_PreCreate_0(CInstance* self, CInstance* other);
