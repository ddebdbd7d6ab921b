#pragma once
// The screenshot library interface of the platform service library and its
// callback, as this program calls them (see the seam note in SteamApi.h;
// the test double implements this same header).

#include "runner/net/SteamApi.h"

using ScreenshotHandle = uint32_t;

// The user pressed the screenshot key while the game takes its own.
struct ScreenshotRequested_t {
    static constexpr int k_iCallback = 2302;
};

class ISteamScreenshots {
public:
    // `thumbnail` may be null: the library makes one.
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                    int32_t height) = 0;
    // While hooked the library only reports the key; the game takes the
    // picture and hands the file over.
    virtual void HookScreenshots(bool hook) = 0;

protected:
    ~ISteamScreenshots() = default;
};
