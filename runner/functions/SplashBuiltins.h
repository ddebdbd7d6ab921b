#pragma once
// The splash and information built-ins: splash_set_* keep their settings,
// and the show built-ins (splash_show_*, show_image, show_video, show_text)
// show nothing on the desktop, report no missing file, and clear input as a
// shown splash would; load_info says it is not supported. Registered by the
// interaction group's rows (InputBuiltins.cpp). Main thread only.

#include <cstdint>
#include <string>

struct RValue;
class CInstance;

struct SplashSettings {
    std::string caption;
    bool hasCaption = false;
    bool fullScreen = false;
    bool inMainWindow = true;
    bool border = true, top = true, interrupt = true, cursor = true, adapt = true;
    bool stopKey = true, stopMouse = true;
    int32_t colour = 0;
    double scale = -1.0;
    int32_t width = 640, height = 480;
};

// The settings as the built-ins left them.
const SplashSettings& Splash_Settings();
// Every setting at its start value.
void Splash_ResetSettings();
// The settings a splash of the given screen choice is shown with: full
// screen as asked, in the main window unless full screen.
void Splash_SetScreen(bool fullScreen);

// Showing an image, a video or a text file: nothing is shown here; each
// answers success (1).
int32_t Image_Show(const char* file, int32_t delay);
int32_t Video_Show(const char* file, bool loop);
int32_t Text_Show(const char* file, int32_t delay);

void F_SplashSetCaption(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetFullscreen(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetMain(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetBorder(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetTop(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetInterrupt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetCursor(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetAdapt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetStopKey(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetStopMouse(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetColor(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetScale(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashSetSize(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashShowImage(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashShowText(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SplashShowVideo(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShowImage(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShowVideo(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShowText(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_LoadInfo(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
