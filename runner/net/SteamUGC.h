#pragma once
// Workshop items of the platform service: creating and updating items,
// subscriptions, installed items and their download state, downloads of
// shared files, and item queries. Long calls answer a request id at once
// and their results arrive as platform-service asynchronous events; the
// folders of installed items are opened to the file built-ins. Main
// thread only.

#include <cstdint>

#include "runner/net/SteamUGCApi.h"

class CInstance;
struct RValue;

// Started and stopped with the service (last of the services); both are
// safe to call twice.
void Steam_UGC_Init();
void Steam_UGC_Shutdown();
// The workshop interface, or null when the service has none.
ISteamUGC* Steam_UGC();

// Opens the installed item's folder to the file built-ins (once).
void Workshop_WhitelistItem(PublishedFileId_t item);

// The built-ins, run only while the service is initialised.
void F_SteamUGCCreateItem(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCStartItemUpdate(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSetItemTitle(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSetItemDescription(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSetItemVisibility(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSetItemTags(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSetItemContent(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSetItemPreview(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSubmitItemUpdate(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCGetItemUpdateProgress(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCSubscribeItem(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCUnsubscribeItem(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCNumSubscribedItems(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCGetSubscribedItems(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCGetItemInstallInfo(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCGetItemUpdateInfo(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamUGCDownload(RValue& result, CInstance*, CInstance*, int, RValue* args);
