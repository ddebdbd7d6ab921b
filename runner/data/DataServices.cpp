/*
 * Holds the service table; a reset assigns a value-initialised table, nulling every entry.
 */
#include "runner/data/DataServices.h"

DataServiceTable DataServices{};

void DataServices_Reset()
{
    DataServices = DataServiceTable{};
}
