/*
 * Keeps one process-wide splash settings record. The splash_set_* built-ins write it and
 * Splash_Settings reads it back. Each show built-in may first set the screen choice (show_text
 * also sets the colour). It then calls a show function that shows nothing and answers 1, and
 * finally clears input with IO_Clear. Optional trailing values such as a delay or loop flag are
 * read only when argc reaches them, and otherwise count as 0 or false. Splash_ResetSettings puts
 * the record back to the struct's default member values.
 */
#include "runner/functions/SplashBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/run/InputState.h"
#include "runner/support/BuiltinArgs.h"

namespace {

// The single settings record. Its default member values are the start state that
// Splash_ResetSettings returns to.
SplashSettings g_splash;

// The values the show built-ins hand on but nothing uses (delays, loop
// flags) are read only when the call passed them.
int32_t PassedInt(int argc, RValue* args, int index) { return index < argc ? VXGI32(args, index) : 0; }
// An omitted flag is false, and the && keeps the argument from being read at all.
bool PassedFlag(int argc, RValue* args, int index) { return index < argc && VXGB(args, index); }

// Parametrised by a pointer to a bool member, so each flag built-in is one instantiation. For
// example, &SplashSettings::border makes the call write g_splash.border from argument 0.
template <bool SplashSettings::*Flag>
void SetSplashFlag(int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    g_splash.*Flag = VXGB(a.values, 0);
}

}  // namespace

const SplashSettings& Splash_Settings() { return g_splash; }

void Splash_ResetSettings() { g_splash = SplashSettings{}; }

// The two fields are kept opposite: full screen true sets inMainWindow false, and false sets it
// true. Any show_image, show_video or show_text call therefore overwrites an earlier
// splash_set_main or splash_set_fullscreen choice.
void Splash_SetScreen(bool fullScreen)
{
    g_splash.fullScreen = fullScreen;
    g_splash.inMainWindow = !fullScreen;
}

int32_t Image_Show(const char*, int32_t) { return 1; }
int32_t Video_Show(const char*, bool) { return 1; }
int32_t Text_Show(const char*, int32_t) { return 1; }

void F_SplashSetCaption(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    const char* caption = VXGS(a.values, 0);
    // A null caption clears hasCaption and stores "". Use hasCaption, not an empty caption, to
    // tell whether a caption was given.
    g_splash.hasCaption = caption != nullptr;
    g_splash.caption = caption != nullptr ? caption : "";
}

void F_SplashSetFullscreen(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::fullScreen>(argc, args);
}
void F_SplashSetMain(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::inMainWindow>(argc, args);
}
void F_SplashSetBorder(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::border>(argc, args);
}
void F_SplashSetTop(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::top>(argc, args);
}
void F_SplashSetInterrupt(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::interrupt>(argc, args);
}
void F_SplashSetCursor(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::cursor>(argc, args);
}
void F_SplashSetAdapt(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::adapt>(argc, args);
}
void F_SplashSetStopKey(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::stopKey>(argc, args);
}
void F_SplashSetStopMouse(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    SetSplashFlag<&SplashSettings::stopMouse>(argc, args);
}

void F_SplashSetColor(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    g_splash.colour = VXGI32(a.values, 0);
}

void F_SplashSetScale(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    // Stored as given. The start value is -1.
    g_splash.scale = VXGR(a.values, 0);
}

void F_SplashSetSize(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    g_splash.width = VXGI32(a.values, 0);
    g_splash.height = VXGI32(a.values, 1);
}

void F_SplashShowImage(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    // Input is cleared after the show call whatever it answered, so keys held before the splash
    // don't carry over.
    Image_Show(VXGS(a.values, 0), PassedInt(argc, args, 1));
    IO_Clear();
}

void F_SplashShowText(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    Text_Show(VXGS(a.values, 0), PassedInt(argc, args, 1));
    IO_Clear();
}

void F_SplashShowVideo(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    Video_Show(VXGS(a.values, 0), PassedFlag(argc, args, 1));
    IO_Clear();
}

void F_ShowImage(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    // Argument 1 is the full-screen choice and passes through Splash_SetScreen, so it also decides
    // inMainWindow.
    Splash_SetScreen(VXGB(a.values, 1));
    Image_Show(VXGS(a.values, 0), PassedInt(argc, args, 2));
    IO_Clear();
}

void F_ShowVideo(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    Splash_SetScreen(VXGB(a.values, 1));
    Video_Show(VXGS(a.values, 0), PassedFlag(argc, args, 2));
    IO_Clear();
}

void F_ShowText(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<4> a(argc, args);
    Splash_SetScreen(VXGB(a.values, 1));
    // Argument 2 overwrites the stored splash colour, and it stays set after the call.
    g_splash.colour = VXGI32(a.values, 2);
    // The delay in argument 3 is optional and reads as 0 when argc is 3 or less.
    Text_Show(VXGS(a.values, 0), PassedInt(argc, args, 3));
    IO_Clear();
}

void F_LoadInfo(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Writes a fixed message to the debug console and answers 0, whatever argument is given.
    DebugConsole->Output("load_info(str) not supported\n");
    Builtin_SetNumber(result, 0.0);
}
