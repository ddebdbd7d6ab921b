#pragma once
// The menus' entrance: elements made hidden inside a container, revealed
// one after another as each slides up into place, the container switched
// active once the last has landed; and the labels' elastic pop-in.

#include "runner/core/Value.h"

class CInstance;

RValue& kwl_Script_add_ui_element(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_start_ui(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_set_ui_visible(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_set_ui_container_active(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args);
RValue& kwl_Script_start_bouncing(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
