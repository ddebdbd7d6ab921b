#pragma once
// Cloud files of the platform service: the steam_file_* built-ins, which
// the game's save code uses to mirror its save file, the quota and cloud
// switches, sharing a cloud file and publishing one to the workshop. The
// share and publish answers only reach the log. Main thread only.

#include <cstdint>

class CInstance;
struct RValue;

// Started and stopped with the service (after the stats service, before the
// screenshots); both are safe to call twice.
void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();
// Whether a workshop publish is under way (sharing or publishing).
bool Steam_RemoteStorage_PublishInProgress();

// The built-ins, run only while the service is initialised.
void F_SteamFileWrite(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamFileWriteFile(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamFileRead(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamFileDelete(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamFileExists(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamFilePersisted(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamFileSize(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamFileShare(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetQuotaTotal(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetQuotaFree(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamIsCloudEnabledForAccount(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamIsCloudEnabledForApp(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamPublishWorkshopFile(RValue& result, CInstance*, CInstance*, int, RValue* args);
