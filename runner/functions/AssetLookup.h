#pragma once
// Asset names as `asset_get_index` finds them: each asset kind's own table
// first, in a fixed order, then the constants.

#include <cstdint>

struct RValue;

// The asset kinds `Asset_GetIndex` asks, in the order it asks them.
enum AssetLookupKind : int32_t {
    ASSET_LOOKUP_SPRITE,
    ASSET_LOOKUP_LEGACY_SOUND,
    ASSET_LOOKUP_OBJECT,
    ASSET_LOOKUP_AUDIO_SOUND,
    ASSET_LOOKUP_BACKGROUND,
    ASSET_LOOKUP_PATH,
    ASSET_LOOKUP_FONT,
    ASSET_LOOKUP_TIMELINE,
    ASSET_LOOKUP_SCRIPT,
    ASSET_LOOKUP_ROOM,
    ASSET_LOOKUP_SHADER,
    ASSET_LOOKUP_KIND_COUNT
};
// The index of the asset of that kind named exactly `name`, or -1: each
// kind's own table answers.
int32_t Asset_FindOfKind(AssetLookupKind kind, const char* name);

// The back end of `asset_get_index`: `value` becomes the real -1, then the
// index of the first asset kind that knows the name, else a copy of the
// newest constant named exactly (case-sensitive) `name`. False, with -1
// left, when nothing knows the name.
bool Asset_GetIndex(const char* name, RValue* value);
