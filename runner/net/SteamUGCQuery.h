#pragma once
// Workshop item queries: building a query of the user's lists or of all
// items, its filters, sending it, and asking for one item's details; the
// answers arrive as "ugc_query" and "ugc_item_details" events. Main thread
// only.

#include <cstdint>

#include "runner/net/SteamUGCApi.h"

class CInstance;
struct RValue;

// Adds the item's keys to map `map`.
void UgcDetails_ToMap(const SteamUGCDetails_t& details, int32_t map);

// The built-ins, run only while the service is initialised.
void F_SteamUGCCreateQueryUser(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCCreateQueryUserEx(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCCreateQueryAll(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCCreateQueryAllEx(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQueryAddRequiredTag(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQueryAddExcludedTag(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQuerySetCloudFilenameFilter(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQuerySetMatchAnyTag(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQuerySetSearchText(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQuerySetRankedByTrendDays(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQuerySetReturnLongDescription(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQuerySetReturnTotalOnly(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCQuerySetAllowCachedResponse(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSendQuery(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCRequestItemDetails(RValue& result, CInstance*, CInstance*, int, RValue* args);
