#pragma once
// One file name reached either in the platform service's cloud storage or
// in the game's save area on the local disk, chosen anew at every call.

#include "runner/core/CodeLink.h"

// 1 when the cloud can be used now: a desktop build, cloud storage enabled
// for the game and for the user's account.
RValue& kwl_Script_is_cloud_save_available(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
// (name) 1 when the file exists where the choice points.
RValue& kwl_Script_file_exists_custom(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (name) makes the file the current ini. Answers 1, or 0 when the cloud
// copy could not be read (the ini is then empty).
RValue& kwl_Script_ini_open_custom(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (name) deletes the file where the choice points.
RValue& kwl_Script_file_delete_custom(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
