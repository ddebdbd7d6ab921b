/*
 * Runs the game group's four registrars in a fixed order: the instance built-ins first, handed
 * Game_NewObjectModel()'s value, then collision, motion and room control.
 */
#include "runner/functions/GameGroup.h"

#include "runner/data/GameHeader.h"
#include "runner/functions/CollisionBuiltins.h"
#include "runner/functions/InstanceBuiltins.h"
#include "runner/functions/MotionBuiltins.h"
#include "runner/functions/RoomControlBuiltins.h"

void Function_Game_Register()
{
    InstanceBuiltins_Register(Game_NewObjectModel());
    CollisionBuiltins_Register();
    MotionBuiltins_Register();
    RoomControlBuiltins_Register();
}
