#include "runner/functions/ResourceBuiltins.h"

void InitResourceFunctions()
{
    Resource_RegisterPathBuiltins();
    Resource_RegisterTimeLineBuiltins();
}
