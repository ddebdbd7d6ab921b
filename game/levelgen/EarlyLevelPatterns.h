#pragma once
// The courses of story levels 00 to 06: plain platforms with coins, then
// walking enemies (01, 02), spike platforms (03, 04), fire platforms (05)
// and a level of enemies only (06). Each with the spawner as self, run once
// per step and many times in the pre-scroll; each answers 0.

class CInstance;
struct RValue;

RValue& kwl_Script_platform_spawner_update00(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update01(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update02(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update03(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update04(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update05(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update06(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
