/*
 * Adds or replaces backgrounds from files or URLs. A URL gets its slot at once. Fetch hands the
 * HTTP loader a heap request holding the index and option bits. When the reply arrives,
 * Background_OnHttpLoaded decodes it into that slot and builds the map for the image loaded event.
 * Background_FreeHttpRequest, also given to the loader, deletes the request.
 */
#include "runner/net/BackgroundAdd.h"

#include <cstring>

#include "runner/data/Background.h"
#include "runner/net/HttpClient.h"
#include "runner/support/DSMap.h"

namespace {

constexpr int32_t kBackgroundLoadedEvent = 60;

enum : int32_t { Fetch_RemoveBackground = 0x1, Fetch_Smooth = 0x2, Fetch_Preload = 0x4 };

struct BackgroundLoadRequest {
    int32_t index;
    int32_t flags;
};

bool IsBackgroundUrl(const char* name)
{
    // Case-sensitive prefixes only; anything else is treated as a file name.
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

int32_t Background_OnHttpLoaded(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap)
{
    const auto* request = static_cast<const BackgroundLoadRequest*>(userData);
    const auto* full = static_cast<const HTTP_REQ_CONTEXT_FULL*>(context);
    const int32_t status = context->httpStatus.load();
    const uint32_t received = context->received.load();
    // The slot is looked up again by index on arrival; if Background_Get finds nothing, nothing is
    // decoded and the map reports status -1.
    CBackground* background = Background_Get(request->index);
    bool decoded = false;
    if (status == 200 && received > 0 && full->errorText == nullptr && background != nullptr &&
        context->buffer != nullptr) {
        const bool removeBackground = (request->flags & Fetch_RemoveBackground) != 0;
        // The last argument is the inverse of the remove-background flag.
        decoded = background->LoadFromImageData(context->url, context->buffer, received, removeBackground,
                                                (request->flags & Fetch_Smooth) != 0,
                                                (request->flags & Fetch_Preload) != 0, !removeBackground);
    }
    // Only a picture that arrived and decoded reports status 0.
    *outMap = DsMap_CreateWithEntries(4, "filename", 0.0, context->url != nullptr ? context->url : "", "id",
                                      double(request->index), nullptr, "http_status", double(status), nullptr,
                                      "status", decoded ? 0.0 : -1.0, nullptr);
    return kBackgroundLoadedEvent;
}

void Background_FreeHttpRequest(HTTP_REQ_CONTEXT* context)
{
    // userData is reset so the context no longer points at the freed request.
    delete static_cast<BackgroundLoadRequest*>(context->userData);
    context->userData = nullptr;
}

void Fetch(const char* url, int32_t index, bool removeBackground, bool smooth, bool preload)
{
    auto* request = new BackgroundLoadRequest{
        index, (removeBackground ? Fetch_RemoveBackground : 0) | (smooth ? Fetch_Smooth : 0) |
                   (preload ? Fetch_Preload : 0)};
    Http_Used = true;
    LoadSave_HttpGet(url, Background_OnHttpLoaded, Background_FreeHttpRequest, request);
}

}  // namespace

int32_t Background_Add(const char* name, bool removeBackground, bool smooth, bool preload)
{
    if (name == nullptr)
        return -1;
    if (IsBackgroundUrl(name)) {
        // The slot exists before the picture does: the index is answered now and filled when the
        // fetch completes.
        const int32_t index = Background_Create();
        Fetch(name, index, removeBackground, smooth, preload);
        return index;
    }
    return Background_AddFromFile(name, removeBackground, smooth, preload);
}

bool Background_Replace(int32_t index, const char* name, bool removeBackground, bool smooth, bool preload)
{
    if (index < 0 || index >= Background_Count() || name == nullptr)
        return false;
    if (IsBackgroundUrl(name)) {
        // Background_Fill runs on the slot before the fetch; the answer is false because the
        // picture has not loaded yet.
        Background_Fill(index);
        Fetch(name, index, removeBackground, smooth, preload);
        return false;
    }
    return Background_ReplaceFromFile(index, name, removeBackground, smooth, preload);
}
