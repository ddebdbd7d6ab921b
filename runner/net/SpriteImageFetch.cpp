/*
 * Fetches an image over HTTP into an existing sprite slot and reports the outcome as image loaded
 * event 60. SpriteImage_Fetch allocates a request record on the heap. It hands the record to
 * LoadSave_HttpGet, with Sprite_HttpLoaded as the completion and Sprite_FreeHttpRequest as the
 * clean-up that deletes the record. The completion decodes the body into the sprite only on a 200
 * answer with data, no error text and a buffer, and always builds the event map.
 */
#include "runner/net/SpriteImageFetch.h"

#include "runner/core/Console.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/net/HttpClient.h"
#include "runner/net/SpriteAdd.h"
#include "runner/support/DSMap.h"

namespace {

constexpr int32_t kSpriteLoadedEvent = 60;

}  // namespace

void SpriteImage_Fetch(const char* url, int32_t index, int32_t frames, int32_t xOrigin, int32_t yOrigin,
                       int32_t options)
{
    auto* request = new SpriteLoadRequest{index, frames, xOrigin, yOrigin, options};
    Http_Used = true;
    LoadSave_HttpGet(url, Sprite_HttpLoaded, Sprite_FreeHttpRequest, request);
}

int32_t Sprite_HttpLoaded(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap)
{
    const auto* request = static_cast<const SpriteLoadRequest*>(userData);
    const auto* full = static_cast<const HTTP_REQ_CONTEXT_FULL*>(context);
    const int32_t status = context->httpStatus.load();
    const uint32_t received = context->received.load();
    // The slot is looked up again at completion; if it no longer yields a sprite nothing is
    // decoded and status comes out -1.
    CSprite* sprite = Sprite_Get(request->index);
    bool decoded = false;
    if (status == 200 && received > 0 && full->errorText == nullptr && sprite != nullptr &&
        context->buffer != nullptr) {
        const int32_t o = request->options;
        const bool removeBackground = (o & SpriteImage_RemoveBackground) != 0;
        SpriteLoadOptions options{context->url,
                                  request->frames,
                                  (o & SpriteImage_Precise) != 0,
                                  removeBackground,
                                  (o & SpriteImage_Smooth) != 0,
                                  (o & SpriteImage_Preload) != 0,
                                  request->xOrigin,
                                  request->yOrigin,
                                  !removeBackground};
        decoded = sprite->LoadFromImageData(context->buffer, received, options);
        if (!decoded)
            MainConsole->Output("Failed to decode data in Sprite_Add %s\n", context->url);
        // The name entry and instance refresh run whenever decoding was tried, even when it
        // failed.
        Sprite_EnterName(request->index);
        Sprite_RefreshInstances(request->index);
    }
    // A failed fetch or an image that does not decode is not a success for
    // the game either: only a filled sprite reports status 0.
    *outMap = DsMap_CreateWithEntries(4, "filename", 0.0, context->url != nullptr ? context->url : "", "id",
                                      double(request->index), nullptr, "http_status", double(status), nullptr,
                                      "status", decoded ? 0.0 : -1.0, nullptr);
    return kSpriteLoadedEvent;
}

void Sprite_FreeHttpRequest(HTTP_REQ_CONTEXT* context)
{
    delete static_cast<SpriteLoadRequest*>(context->userData);
    // Cleared so the context no longer points at the deleted record.
    context->userData = nullptr;
}
