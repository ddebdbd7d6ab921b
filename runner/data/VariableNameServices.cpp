/*
 * Stores the six variable-name functions into the shared DataServices table, through which callers
 * reach them; before this call those entries hold whatever the table held.
 */
#include "runner/data/DataServices.h"
#include "runner/object/VariableNames.h"

void DataServices_UseVariableNames()
{
    DataServices.Variable_ConfigureNames = Variable_ConfigureNames;
    DataServices.Variable_InitTables = Variable_InitTables;
    DataServices.Variable_DefineName = Variable_DefineName;
    DataServices.Variable_FindOrAddName = Variable_FindOrAddName;
    DataServices.Variable_AddGlobalName = Variable_AddGlobalName;
    DataServices.Variable_LoadLocalNames = Variable_LoadLocalNames;
}
