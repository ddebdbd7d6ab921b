#pragma once
// Stats and achievements of the platform service. The user's stats are
// asked for at start-up; every stat and achievement built-in refuses with 0
// until they have arrived. An accepted change is stored from the step, at
// most one store per step and one store outstanding at a time; a refused
// store or a failed stats request is tried again in a later step.
// Main thread only.

class CInstance;
struct RValue;

// Started and stopped with the service, first of all; both are safe to
// call twice.
void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
// Once per step after the library's callbacks: the stats request and the
// store when due.
void Steam_UserStats_Tick();

// The built-ins, run only while the service is initialised.
void F_SteamStatsReady(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamSetAchievement(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetAchievement(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamClearAchievement(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamSetStatInt(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamSetStatFloat(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamSetStatAvgRate(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetStatInt(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetStatFloat(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamResetAllStats(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamResetAllStatsAchievements(RValue& result, CInstance*, CInstance*, int, RValue* args);
