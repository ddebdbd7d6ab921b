/*
 * Clears the table before registering, so instance indexes start at 0 and the global group begins
 * at the count recorded after them.
 */
#include "runner/functions/VariableBuiltInGroups.h"

#include "runner/object/VariableBuiltIn.h"

void Variable_BuiltIn_Init()
{
    Variable_BuiltIn_Clear();
    Variable_BuiltIn_RegisterInstanceGroup();
    Variable_BuiltIn_FirstGlobal = Variable_BuiltIn_Count();
    Variable_BuiltIn_RegisterGlobalGroup();
    Variable_BuiltIn_RegisterOsGroup();
}
