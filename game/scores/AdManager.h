#pragma once
// o_AdManager: the whole ad state. It asks the ad extension to load an
// interstitial and a rewarded video at each room end, decides when an
// interstitial is due (every `mMaxRounds` rounds, never with the no-ads
// flag on), shows the videos other objects ask for through its user
// events, and answers the extension's social events: the held room change
// after an interstitial, the continue or the 100 coins a rewarded video
// pays. The desktop build has no ad extension: its calls reach the stub
// built-ins, which answer 0 and "".

class CInstance;

void kwl_Object_o_AdManager_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_AdManager_Step_0(CInstance* self, CInstance* other);
// Room start: nothing.
void kwl_Object_o_AdManager_Other_4(CInstance* self, CInstance* other);
// Room end: asks for the videos not yet loaded or loading.
void kwl_Object_o_AdManager_Other_5(CInstance* self, CInstance* other);
// User event 0: the rewarded video for a continue.
void kwl_Object_o_AdManager_Other_10(CInstance* self, CInstance* other);
// User event 1: the interstitial.
void kwl_Object_o_AdManager_Other_11(CInstance* self, CInstance* other);
// User event 2: the rewarded video for coins, when one is loaded; the music
// goes silent until it closes.
void kwl_Object_o_AdManager_Other_12(CInstance* self, CInstance* other);
// The social asynchronous event: the extension's answers by placement tag.
void kwl_Object_o_AdManager_Other_70(CInstance* self, CInstance* other);
void kwl_Object_o_AdManager_PreCreate_0(CInstance* self, CInstance* other);
