#pragma once
// The courses without a goal flag: endless mode, whose difficulty tiers run
// on for as long as the run lasts (bullet spawners riding platforms from
// the last tier on), and the final level, the same tiers over a longer
// table that ends in flyers only and one closing platform, after which the
// spawner removes itself ahead of the final boss.
//
// A spawn draws its roll first and takes the bands lowest first: a flyer,
// then a spike platform, then the fire band (an ordinary platform in its
// place while the fire platforms are at their limit), then an ordinary
// platform. Both run with the spawner as self and answer 0.

class CInstance;
struct RValue;

RValue& kwl_Script_platform_spawner_update(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
RValue& kwl_Script_platform_spawner_update_endless(CInstance* self, CInstance* other, RValue& result, int argc,
                                                   RValue** args);
