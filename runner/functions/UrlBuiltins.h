#pragma once
// Opening a web page, a mail link or a file the game saved or ships in the
// user's default program: url_open and its variants (the engine maker's
// group, VexaFunctions.cpp) and url_get_domain.
//
// The address is handed to the desktop's opener ("xdg-open", or the program
// the RUNNER_URL_OPENER environment variable names) as one argument of an
// argument vector, never through a shell, so no character of the address
// can become a command. Only http, https and mailto addresses are opened,
// and files that exist in the save area or the game's folder, as a
// "file:" address of their full path; any other scheme is refused as a
// failed launch.

#include <cstdint>
#include <string>

struct RValue;
class CInstance;

// '\' becomes '/', and a doubled slash becomes one unless it follows a ':'
// (so "http://a//b" gives "http://a/b" and ":///" gives "://").
std::string Url_Rewrite(const std::string& address);

// Opens the address: 0 when the opener was started, 1 when it was not
// (refused scheme or no opener), after the line on the main console and
// the run-time error "Could not launch openUrl".
int32_t OpenURL(const char* address);

void F_UrlOpen(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_UrlOpenExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_UrlGetDomain(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
