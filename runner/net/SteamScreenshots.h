#pragma once
// Screenshots through the platform service: its screenshot key is taken
// over at start-up, so the library only reports that the user asked for a
// picture; the game makes it and hands the file to the library. Main
// thread only.

class CInstance;
struct RValue;

// Started and stopped with the service (after the cloud files, before the
// overlay); both are safe to call twice.
void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();

// The built-ins, run only while the service is initialised.
void F_SteamIsScreenshotRequested(RValue& result, CInstance*, CInstance*, int, RValue* args);
void F_SteamSendScreenshot(RValue& result, CInstance*, CInstance*, int, RValue* args);
