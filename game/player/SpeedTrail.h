#pragma once
// A speed-up: a bonus on the player's running speed shown by a white flash
// and a trail of fading copies of the player (rainbow for "Unicorn").

class CInstance;
struct RValue;

// Every player gets the bonus argument 0 (replacing any left), the flash,
// and a trail restarted from one sample.
RValue& kwl_Script_start_player_speedup(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args);
// Every player's trail recedes; the bonus stays.
RValue& kwl_Script_stop_player_speedupfx(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args);
// Draws the caller's trail samples, oldest first. Leaves x, y, image_alpha
// and image_blend changed: the caller restores them.
RValue& kwl_Script_draw_player_trail(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args);
