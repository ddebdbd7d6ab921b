#pragma once
// The game registration group: the instance, collision, motion and room
// and game-control built-ins, registered second in the start-up order.

void Function_Game_Register();
