/*
 * Sends file checks, ini opening and deletion either to the cloud storage built-ins or to the
 * local file built-ins. CloudAvailable is asked again inside every call, so two calls with the
 * same name can reach different places if the cloud state changes between them.
 */
#include "game/foundation/CloudFile.h"

#include "game/GameApi.h"
#include "game/GameVariables.h"
#include "game/foundation/ScreenShape.h"

GAME_BUILTIN(file_delete)
GAME_BUILTIN(file_exists)
GAME_BUILTIN(ini_open)
GAME_BUILTIN(ini_open_from_string)
GAME_BUILTIN(steam_file_delete)
GAME_BUILTIN(steam_file_exists)
GAME_BUILTIN(steam_file_read)
GAME_BUILTIN(steam_is_cloud_enabled_for_account)
GAME_BUILTIN(steam_is_cloud_enabled_for_app)

namespace {

bool CloudAvailable(CInstance* self)
{
    // Later queries are not made once one fails; a service that is not
    // running answers -1, which counts as disabled.
    return game::Run(kwl_Script_for_pc, self, self).Bool() && game::Call(bi::steam_is_cloud_enabled_for_app, self, self).Bool() &&
           game::Call(bi::steam_is_cloud_enabled_for_account, self, self).Bool();
}

}  // namespace

RValue& kwl_Script_is_cloud_save_available(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // Turns the availability test into 1 or 0.
    return game::Return(result, CloudAvailable(self) ? 1 : 0);
}

RValue& kwl_Script_file_exists_custom(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value name = game::Arg(argc, args, 0);
    // Only one of the two built-ins is called; a file held in the other place is not seen.
    const game::Value exists = CloudAvailable(self) ? game::Call(bi::steam_file_exists, self, self, {name})
                                              : game::Call(bi::file_exists, self, self, {name});
    return game::Return(result, exists.Bool() ? 1 : 0);
}

RValue& kwl_Script_ini_open_custom(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value name = game::Arg(argc, args, 0);
    if (!CloudAvailable(self)) {
        game::Call(bi::ini_open, self, self, {name});
        // The local path answers 1 whatever ini_open finds.
        return game::Return(result, 1);
    }
    const game::Value text = game::Call(bi::steam_file_read, self, self, {name});
    // A read that gives no string opens an empty ini instead, so an ini is always current
    // afterwards.
    game::Call(bi::ini_open_from_string, self, self, {text.IsString() ? text : game::Value("")});
    // 0 both for a failed read and for an empty cloud file.
    return game::Return(result, text.IsString() && text.Text()[0] != 0 ? 1 : 0);
}

RValue& kwl_Script_file_delete_custom(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value name = game::Arg(argc, args, 0);
    if (CloudAvailable(self))
        game::Call(bi::steam_file_delete, self, self, {name});
    else
        game::Call(bi::file_delete, self, self, {name});
    // Nothing is written to result; the caller gets it back as it came.
    return result;
}
