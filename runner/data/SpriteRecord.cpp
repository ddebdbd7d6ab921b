// Reading a sprite from its SPRT record. Every field, frame entry and
// mask is checked against the bytes the record may use before it is kept,
// so a damaged record ends the load with a message naming the sprite.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/Skeleton.h"
#include "runner/data/TexturePage.h"
#include "runner/data/VectorSprite.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/Image.h"

namespace {

// Byte sizes of the record header: the fixed fields, then the extended header as laid out under
// the older and the newer object model; the body starts right after.
constexpr uint32_t kFixedFields = 60;   // up to and with the frame count at +56
constexpr uint32_t kExtendedOld = 68;   // layout version and kind
constexpr uint32_t kExtendedNew = 76;   // and the playback speed and its type
// A frame count of -1 in the fixed fields marks the extended layout.
constexpr int32_t kExtendedLayout = -1;

// The record's name for messages (the table stores its own copy).
const char* g_recordName = "";

// The reason is formatted into 256 bytes, cutting longer text, then passed to Wad_Fail with the
// sprite's name. Wad_Fail's result is returned, so callers can return this call directly. The
// attribute lets the compiler check the arguments against the format.
[[gnu::format(printf, 1, 2)]] bool RecordFail(const char* format, ...)
{
    char reason[256];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    return Wad_Fail("SPRT", "sprite \"%s\": %s", g_recordName, reason);
}

// The 32-bit word read by Wad_U32At is copied bit for bit into a float through memcpy.
float F32At(const uint8_t* at)
{
    uint32_t bits = Wad_U32At(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bytes of one packed mask: height rows of ceil(width / 8) bytes.
uint64_t PackedMaskBytes(int32_t width, int32_t height)
{
    // Each row rounds up to whole bytes: a 10 x 3 mask needs 3 * 2 = 6 bytes. The product is taken
    // in 64 bits, so it cannot wrap for any 32-bit size.
    return uint64_t(height) * ((uint64_t(width) + 7) / 8);
}

}  // namespace

// g_recordName is reset first, so a record too short to hold a name is reported with an empty
// name. The fixed fields come first; the sprite's kind then picks the body reader, and a body that
// fails clears the sprite.
bool CSprite::LoadFromData(const uint8_t* record, uint32_t size)
{
    Clear();
    g_recordName = "";
    if (size < kFixedFields)
        return RecordFail("its record is %u bytes, too short for its fixed fields", size);
    const char* recordName = Wad_String(Wad_U32At(record));
    // A name offset that Wad_String cannot resolve leaves an empty name in messages; Sprite_Load
    // checks the same offset again before keeping the sprite.
    g_recordName = recordName != nullptr ? recordName : "";
    width = Wad_S32At(record + 4);
    height = Wad_S32At(record + 8);
    // Negative sizes fail. A frame of zero area skips Image_SizeIsSane, so 0 x N frames pass. The
    // area is multiplied in 64 bits so large sizes cannot wrap.
    if (width < 0 || height < 0 || (int64_t(width) * height > 0 && !Image_SizeIsSane(width, height)))
        return RecordFail("a frame of %d x %d pixels is not a size a sprite can have", width, height);
    bboxLeft = Wad_S32At(record + 12);
    bboxRight = Wad_S32At(record + 16);
    bboxBottom = Wad_S32At(record + 20);
    bboxTop = Wad_S32At(record + 24);
    transparent = Wad_U32At(record + 28) != 0;
    smooth = Wad_U32At(record + 32) != 0;
    preload = Wad_U32At(record + 36) != 0;
    bboxMode = Wad_S32At(record + 40);
    const int32_t collisionKind = Wad_S32At(record + 44);
    // Collision kind 1 means precise and 2 a rotated box; any other value leaves both false.
    precise = collisionKind == 1;
    rotatedBox = collisionKind == 2;
    xOrigin = Wad_S32At(record + 48);
    yOrigin = Wad_S32At(record + 52);
    frameCount = Wad_S32At(record + 56);

    uint32_t bodyAt = kFixedFields;
    kind = SpriteKind_Bitmap;
    // In the extended layout the count in the fixed fields is only a marker. It is reset to 0,
    // which LoadBitmapBody takes under the new object model as the sign to read the count from the
    // body.
    if (frameCount == kExtendedLayout) {
        const bool withSpeed = GameHeader.newObjectModel;
        bodyAt = withSpeed ? kExtendedNew : kExtendedOld;
        if (size < bodyAt)
            return RecordFail("its record is %u bytes, too short for the extended layout", size);
        // The kind at +64 replaces the bitmap default; the word at +60 is not read here.
        kind = Wad_S32At(record + 64);
        if (withSpeed) {
            playbackSpeed = F32At(record + 68);
            playbackSpeedType = Wad_S32At(record + 72);
        }
        frameCount = 0;
    } else if (frameCount < 0) {
        return RecordFail("frame count %d", frameCount);
    }

    // size - bodyAt cannot wrap, because size was checked against bodyAt above.
    bool loaded = true;
    if (kind == SpriteKind_Bitmap)
        loaded = LoadBitmapBody(record + bodyAt, size - bodyAt);
    else if (kind == SpriteKind_Vector)
        loaded = LoadVectorBody(record + bodyAt, size - bodyAt);
    else if (kind == SpriteKind_Skeleton)
        loaded = LoadSkeletonBody(record + bodyAt, size - bodyAt);
    if (!loaded)
        Clear();
    return loaded;
}

// Callers check that count words fit before calling. Offset 0 leaves a null entry for that frame,
// and any other offset must resolve through TexturePage_EntryAt. On failure the entries already
// read stay in pageEntries until the caller's Clear.
bool CSprite::ReadEntryList(const uint8_t* at, uint32_t count)
{
    pageEntries.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = Wad_U32At(at + 4 * size_t{i});
        if (offset == 0)
            continue;
        pageEntries[i] = TexturePage_EntryAt(offset);
        if (pageEntries[i] == nullptr)
            return RecordFail("frame %u names a page entry at offset %u that is not inside the file", i, offset);
    }
    return true;
}

// Body layout: a frame count (only under the new object model when the header left it 0), one
// entry offset per frame, a mask count, then the packed masks.
bool CSprite::LoadBitmapBody(const uint8_t* body, uint32_t size)
{
    uint32_t at = 0;
    if (GameHeader.newObjectModel && frameCount == 0) {
        if (size < 4)
            return RecordFail("its body ends before its frame count");
        frameCount = Wad_S32At(body);
        if (frameCount < 0)
            return RecordFail("frame count %d", frameCount);
        at = 4;
    }
    // size - at cannot wrap, since at is 4 only after size >= 4 was checked, and the 64-bit
    // product keeps a huge count from wrapping. Example: 3 frames need 3 * 4 + 4 = 16 bytes.
    if (uint64_t(frameCount) * 4 + 4 > size - at)
        return RecordFail("its %d frame offsets and mask count do not fit its %u bytes", frameCount, size);
    if (!ReadEntryList(body + at, uint32_t(frameCount)))
        return false;
    at += 4 * uint32_t(frameCount);
    const int32_t maskCount = Wad_S32At(body + at);
    at += 4;
    if (maskCount < 0)
        return RecordFail("mask count %d", maskCount);
    if (maskCount > 0) {
        // Example: 2 masks of 10 x 3 pixels need 2 * 6 = 12 bytes.
        const uint64_t needed = uint64_t(maskCount) * PackedMaskBytes(width, height);
        // Masks of an empty frame take no bytes, so the file cannot bound
        // their count; more than one per frame would only cost memory.
        if (needed == 0 && maskCount > std::max(frameCount, 1))
            return RecordFail("%d masks for %d frames of %d x %d pixels", maskCount, frameCount, width, height);
        if (needed > size - at)
            return RecordFail("its %d packed masks of %d x %d pixels need %llu bytes, but only %u are left in "
                              "its record",
                              maskCount, width, height, static_cast<unsigned long long>(needed), size - at);
        // The masks are not copied: packedMasks points into the record's bytes and stays valid
        // only as long as they do.
        packedMasks = body + at;
        packedMaskCount = maskCount;
        // Separate masks are marked only when there is exactly one mask per frame; any other count
        // leaves the flag false.
        separateMasks = maskCount == frameCount;
    }
    ComputeCullRadius();
    return true;
}

// Versions above 7 carry a list of page entries between the version word and the vector data;
// lower versions go straight to the data after the version.
bool CSprite::LoadVectorBody(const uint8_t* body, uint32_t size)
{
    if (size < 4)
        return RecordFail("its vector body ends before its version");
    const int32_t version = Wad_S32At(body);
    uint32_t at = 4;
    if (version > 7) {
        if (size < 8)
            return RecordFail("its vector body ends before its entry count");
        const int32_t count = Wad_S32At(body + 4);
        at = 8;
        // The sign is checked before the cast, and the 64-bit product is compared with the bytes
        // left after the count.
        if (count < 0 || uint64_t(count) * 4 > size - at)
            return RecordFail("its %d vector page entries do not fit its %u bytes", count, size);
        if (!ReadEntryList(body + at, uint32_t(count)))
            return false;
        at += 4 * uint32_t(count);
    }
    fromDataFile = true;
    std::string why;
    if (!VectorSprite_Load(this, body + at, size - at, xOrigin, yOrigin, &why))
        return RecordFail("its vector data is damaged: %s", why.c_str());
    return true;
}

// Versions below 2 have three page words after the lengths, with the data at +24; version 2 has
// one, with the data at +16; for versions above 2 no skeleton is created here. A missing or
// invalid skeleton is reported, and true is returned in every case past the length check.
bool CSprite::LoadSkeletonBody(const uint8_t* body, uint32_t size)
{
    frameCount = SPRITE_SKELETON_FRAMES;
    if (size < 12)
        return RecordFail("its skeleton body ends before its text lengths");
    const int32_t version = Wad_S32At(body);
    const uint32_t jsonLength = Wad_U32At(body + 4);
    const uint32_t atlasLength = Wad_U32At(body + 8);
    const uint32_t dataAt = version < 2 ? 24 : 16;
    if (version <= 2 && size < dataAt)
        return RecordFail("its skeleton body ends before its page words");
    if (version <= 2) {
        const uint32_t word0 = Wad_U32At(body + 12);
        const uint32_t word1 = version < 2 ? Wad_U32At(body + 16) : 0;
        const uint32_t word2 = version < 2 ? Wad_U32At(body + 20) : 0;
        skeleton = Skeleton_Create(version, body + dataAt, size - dataAt, jsonLength, atlasLength, word0, word1,
                                   word2);
    }
    if (skeleton == nullptr || !Skeleton_IsValid(skeleton))
        ReportSkeletonError();
    return true;
}

// The report of a skeleton that did not load. The message repeats the
// buffer's previous text and becomes its new text, cut to the buffer.
void CSprite::ReportSkeletonError()
{
    std::string message = std::string("Spine Error Detected: ") + g_recordName + " - " + Skeleton_ErrorBuffer + "\n";
    // The old buffer text was read into message before this call, so the buffer is never both
    // source and target of one snprintf.
    snprintf(Skeleton_ErrorBuffer, sizeof Skeleton_ErrorBuffer, "%s", message.c_str());
    // The report is framed by two bar lines above and two below on the output console.
    static const char kBar[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n";
    OutputConsole->Output("%s", kBar);
    OutputConsole->Output("%s", kBar);
    OutputConsole->Output("%s", Skeleton_ErrorBuffer);
    OutputConsole->Output("%s", kBar);
    OutputConsole->Output("%s", kBar);
}
