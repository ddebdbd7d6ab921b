#pragma once
// Sprite images fetched over HTTP or HTTPS: the request record, the
// completion that fills the sprite on the main thread, and its clean-up.
#include <cstdint>

class HTTP_REQ_CONTEXT;

// Options of a fetched image, as the request keeps them.
enum : int32_t {
    SpriteImage_Precise = 0x1,
    SpriteImage_RemoveBackground = 0x2,
    SpriteImage_Smooth = 0x4,
    SpriteImage_Preload = 0x8,
};

inline int32_t SpriteImageOptions(bool precise, bool removeBackground, bool smooth, bool preload)
{
    return (precise ? SpriteImage_Precise : 0) | (removeBackground ? SpriteImage_RemoveBackground : 0) |
           (smooth ? SpriteImage_Smooth : 0) | (preload ? SpriteImage_Preload : 0);
}

struct SpriteLoadRequest {
    int32_t index;
    int32_t frames;
    int32_t xOrigin, yOrigin;
    int32_t options;
};

// Starts the GET; the slot `index` must exist (it may hold an empty sprite).
void SpriteImage_Fetch(const char* url, int32_t index, int32_t frames, int32_t xOrigin, int32_t yOrigin,
                       int32_t options);

// The completion: builds the event map ("filename", "id", "http_status",
// "status") and fills the sprite when the answer was 200 and decodes.
// "status" is 0 only then; -1 when nothing usable arrived. Answers 60.
int32_t Sprite_HttpLoaded(HTTP_REQ_CONTEXT* context, void* request, int32_t* outMap);
void Sprite_FreeHttpRequest(HTTP_REQ_CONTEXT* context);
