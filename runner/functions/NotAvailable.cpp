/*
 * Writes the non-fatal report "<name> is not available yet", naming the built-in being called,
 * through Error_Show.
 */
#include "runner/functions/NotAvailable.h"

#include <cstdio>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"

void F_NotAvailableYet(RValue&, CInstance*, CInstance*, int, RValue*)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s is not available yet", Function_CurrentName());
    Error_Show(text, false);
}
