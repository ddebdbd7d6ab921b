#include "runner/sound/MciAbsent.h"

#include "runner/core/Console.h"

namespace {

bool g_MciLogged = false;

void MciLogOnce(const char* what)
{
    if (g_MciLogged)
        return;
    g_MciLogged = true;
    MainConsole->Output("%s: CD audio and MCI music are not available\n", what);
}

}  // namespace

// Answers for the music route, which comes later: nothing to open.
void MP3_Init() {}
// Answers for the music route, which comes later: the music does not play.
void MP3_Play(const char* fileName, bool) { MciLogOnce(fileName != nullptr ? fileName : "MP3"); }
// Answers for the music route, which comes later: no music plays.
void MP3_Stop() {}
// Answers for the music route, which comes later: no music to change.
void MP3_SetVolume(float) {}
// Answers for the music route, which comes later: no music plays.
bool MP3_IsPlaying() { return false; }
// Answers for the music route, which comes later: nothing is open.
void MP3_Quit() {}

double Mci_NotAvailable(const char* builtin)
{
    MciLogOnce(builtin);
    return 0.0;
}
