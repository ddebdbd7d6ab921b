#pragma once
// The courses of story levels 11 to 15: fire platforms from the start (11),
// the flyer level whose last stretch fills every free roll with flyers
// (12), a stretch of flyers with next to no platforms (13), plain platforms
// with ever more flyers between them (14), and spikes that never come
// twice in a row before fire platforms three at a time (15). Each with the
// spawner as self; each answers 0.

class CInstance;
struct RValue;

RValue& kwl_Script_platform_spawner_update11(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update12(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update13(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update14(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update15(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
