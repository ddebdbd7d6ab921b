#pragma once
// The courses of story levels 16 to 25, whose walking enemies come in two
// kinds: fire and spikes with either kind (16, 17), spikes that alternate
// with plain platforms then fire and flyers (18), the climb to the boss that
// ends in one last platform and the generator's end (19), bullet spawners
// riding plain platforms (20, 21, 24), flyers of both kinds (23, 25) and
// fire chains of three or four orbs (24, 25). Each with the spawner as
// self; each answers 0.

class CInstance;
struct RValue;

RValue& kwl_Script_platform_spawner_update16(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update17(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update18(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update19(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update20(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update21(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update22(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update23(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update24(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update25(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
