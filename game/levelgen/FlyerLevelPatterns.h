#pragma once
// The courses of story levels 07 to 10, whose rows may also be a flying
// enemy in place of a platform: flyers by chance (07), fire platforms up to
// three alive (08), short spike courses (09) and fire platforms that never
// come twice in a row (10). Each with the spawner as self; each answers 0.

class CInstance;
struct RValue;

RValue& kwl_Script_platform_spawner_update07(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update08(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update09(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
RValue& kwl_Script_platform_spawner_update10(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
