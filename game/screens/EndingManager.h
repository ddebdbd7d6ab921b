#pragma once
// The end of the ending's coin shower: once neither a spawner nor a falling
// coin is left it starts the closing music and, 3 seconds of game time
// later, the fade to white. A coin nobody catches would hold the ending
// for ever, so the wait gives up after `kShowerTimeout` seconds of game
// time.

#include "runner/core/CodeLink.h"

void kwl_Object_o_EndingManager_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingManager_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingManager_PreCreate_0(CInstance* self, CInstance* other);

namespace ending_manager {

// Seconds of game time from the manager's creation: the shower's hundred
// drops take 7.5 s from one second before it, so this leaves a player
// more than ten seconds to catch the last coins.
inline constexpr double kShowerTimeout = 20;

}  // namespace ending_manager
