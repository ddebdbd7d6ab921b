#pragma once
// The engine maker's registration group: device, operating-system and
// display queries as the desktop answers them, with the stubs that stand
// for other platforms' built-ins (they stay registered because compiled
// code and extensions bind built-ins by name when the game loads).

#include <cstdint>
#include <string>

// The two-letter (or three-letter) language code of a locale name such as
// "pt_BR.UTF-8": its language is looked up in the language code table
// through the primary language identifier it stands for; "C", "POSIX" and
// an empty name give "en"; a language the table does not hold gives "--".
std::string OS_LanguageCodeFor(const char* locale);
// The territory of a locale name ("BR" for "pt_BR.UTF-8"), else "".
std::string OS_RegionCodeFor(const char* locale);
// The user's locale name: LC_ALL, then LC_MESSAGES, then LANG.
std::string OS_UserLocale();

// Whether the runner was restarted in this process by a launch.
extern bool Vexa_Restarted;

// Release mode (`kwl_release_mode`): 1 at start; the fast versions of a few
// built-ins are used while it is on.
extern uint8_t Runner_ReleaseMode;
void Runner_SetReleaseMode(bool on);

// Push notifications, the engine maker's group (with the room-layer rows
// that close it elsewhere) and the Windows 8 and UWP stubs, in that order.
void InitPushFunctions();
void RegisterVexaFunctions();
void RegisterWin8Functions();
// The group as start-up registers it, after the push notifications: the
// engine maker's rows, then the Windows 8 and UWP stubs. The achievement
// cache is read from the save area first.
void Function_Vexa_Register();
// Shut-down: the achievement cache written back.
void VexaFunctions_Shutdown();

// The shared stub of other platforms' built-ins: real -1, nothing read.
struct RValue;
class CInstance;
void Stub_ReturnMinusOne(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
