#pragma once
// One step of a character's movement: the horizontal speed steered towards
// the held direction, gravity, landing on and bumping into walls (o_Wall and
// its descendants), and the answer whether it stands and met a wall.

class CInstance;
struct RValue;

// Bits of the movement result.
namespace movement {
constexpr int kTouchedFloor = 1;
constexpr int kTouchedWall = 2;
}  // namespace movement

// Moves the caller one step in direction argument 0 (-1, 0, 1); answers
// the result bits.
RValue& kwl_Script_do_character_movement(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args);
// The same for direction argument 0 (argument 1, a step time, is ignored).
RValue& kwl_Script_do_player_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args);
// 1 when result argument 0 has the floor bit.
RValue& kwl_Script_has_touched_floor(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Whether the caller faces the held direction with a wall right beside it.
RValue& kwl_Script_to_wallcling(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Land the caller on a rising (o_SlopeL) or falling (o_SlopeR) slope; 1 when it did.
RValue& kwl_Script_do_left_slope_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
RValue& kwl_Script_do_right_slope_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
// An o_Wall at every tile of the collision depth.
RValue& kwl_Script_generate_collision_walls(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args);
