#pragma once
// The smaller services of the platform service: the overlay (opening it on
// a dialog, a web page, the store or a user, and whether it shows), the
// user's names and ids, the app id and languages. Main thread only.

#include <cstdint>

#include "runner/net/SteamApi.h"

class CInstance;
struct RValue;

// Started and stopped with the service (after the screenshots, before the
// workshop); both are safe to call twice.
void Steam_Friends_Init();
void Steam_Friends_Shutdown();

// Hands the game a "user_persona_name" event for request `id`.
void Steam_PostUserPersonaName(int32_t id, CSteamID user, const char* name);

// The built-ins, run only while the service is initialised.
void F_SteamActivateOverlay(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamActivateOverlayBrowser(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamActivateOverlayStore(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamActivateOverlayUser(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamIsOverlayEnabled(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamIsOverlayActivated(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetPersonaName(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetUserPersonaName(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetUserSteamId(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetUserAccountId(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamIsUserLoggedOn(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamGetAppId(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamCurrentGameLanguage(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamAvailableLanguages(RValue& result, CInstance*, CInstance*, int, RValue* args);
