/*
 * Stores a ds_map in a form bound to this machine: a tag derived from the machine identifier,
 * followed by the map's JSON text in Base64, including its terminating zero. SecureMap_Encode
 * builds that form and SecureMap_Decode checks it; the four script built-ins only move it to or
 * from a save file or a buffer. A stored form whose leading tag differs from this machine's loads
 * as -1.
 */
#include "runner/support/SecureMap.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Base64.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/MachineId.h"
#include "runner/support/BufferManager.h"
#include "runner/support/BuiltinArgs.h"
#include "runner/support/Digest.h"
#include "runner/support/IBuffer.h"
#include "runner/support/Json.h"
#include "runner/support/LoadSave.h"

namespace {

// The character of the identity that picks the insert's place, and the two
// values the picked character is mixed with (by the place's parity).
constexpr size_t kTagPickPosition = 7;
constexpr uint8_t kTagMixEven = 0x5B;
constexpr uint8_t kTagMixOdd = 0xC6;

// Hashes the text with its terminating zero, so the digest differs from MachineId_Sha1Hex of the
// same text.
void HashWithTerminator(const std::string& text, SHA1Context* context)
{
    SHA1_Init(context);
    SHA1_Update(context, text.c_str(), text.size() + 1);
    SHA1_Final(context);
}

// The map decoded from the payload text (Base64 up to its first character
// outside the alphabet).
int32_t MapFromPayload(const char* payload, size_t storedSize)
{
    // The bytes after the tag, plus one, times 3/4, with slack. For example, 8 payload characters
    // give (9 * 3) / 4 + 4 = 10 bytes for at most 6 decoded ones. The vector starts zeroed, so the
    // decoded text ends in a zero.
    const size_t room = ((storedSize - SECURE_MAP_TAG_LENGTH + 1) * 3) / 4 + 4;
    std::vector<char> json(room);
    Base64_Decode(payload, room, json.data(), true);
    return Json_ParseToMap(json.data(), -1);
}

}  // namespace

std::string SecureMap_MakeTag(const std::string& identity)
{
    // An empty identity would make the modulo below divide by zero, so a fixed text replaces it.
    const std::string id = identity.empty() ? std::string("NOT SUPPORTED") : identity;
    const size_t length = id.size();
    // Example: for a 40-digit identity whose character at index 7 is '3' (code 51), place is 51 %
    // 40 = 11. That place is odd, so the character at index 11 is mixed with kTagMixOdd.
    const uint8_t picker = uint8_t(id[kTagPickPosition % length]);
    const size_t place = picker % length;
    const uint8_t mixed = uint8_t(id[place]) ^ (place % 2 != 0 ? kTagMixOdd : kTagMixEven);
    char insert[4];
    std::snprintf(insert, sizeof insert, "%03u", unsigned(mixed));
    SHA1Context a, b;
    HashWithTerminator(id.substr(0, place) + insert + id.substr(place), &a);
    HashWithTerminator(insert, &b);
    std::string tag;
    // The five words of both digests give 16 hex digits each, interleaved, for an 80-character
    // tag.
    for (int i = 0; i < 5; ++i) {
        char group[17];
        std::snprintf(group, sizeof group, "%08x%08x", unsigned(a.hash[i]), unsigned(b.hash[i]));
        tag += group;
    }
    return tag;
}

std::string SecureMap_MachineTag() { return SecureMap_MakeTag(Device_GetMachineGuid()); }

std::string SecureMap_Encode(int32_t mapId)
{
    char* json = nullptr;
    // A map that cannot become JSON is stored as an empty object.
    std::string text = DsMap_ToJsonString(mapId, &json) && json != nullptr ? json : "{ }";
    MemoryManager_Free(json);
    // The payload carries the text's terminating zero.
    const size_t bytes = text.size() + 1;
    // Padded Base64 length plus a zero: "{ }" gives 4 bytes, so ((4 + 2) / 3) * 4 + 1 = 9.
    std::string payload(((bytes + 2) / 3) * 4 + 1, '\0');
    Base64_Encode(text.c_str(), bytes, payload.data());
    payload.resize(std::strlen(payload.c_str()));
    return SecureMap_MachineTag() + payload;
}

int32_t SecureMap_Decode(const char* stored, size_t size)
{
    if (stored == nullptr || size < size_t(SECURE_MAP_TAG_LENGTH))
        return -1;
    const std::string tag = SecureMap_MachineTag();
    // Only the first SECURE_MAP_TAG_LENGTH bytes are compared, so a form tagged on another machine
    // or by another game fails here.
    if (std::memcmp(stored, tag.data(), SECURE_MAP_TAG_LENGTH) != 0)
        return -1;
    // strnlen keeps the payload within the bytes after the tag, stopping at the stored zero if one
    // is there.
    const std::string payload(stored + SECURE_MAP_TAG_LENGTH,
                              strnlen(stored + SECURE_MAP_TAG_LENGTH, size - SECURE_MAP_TAG_LENGTH));
    return MapFromPayload(payload.c_str(), size);
}

// ds_map_secure_save(map, file): 0 whatever the write gives.
void F_DsMapSecureSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    const int32_t mapId = VXGI32(a.values, 0);
    const char* name = VXGS(a.values, 1);
    const std::string stored = SecureMap_Encode(mapId);
    if (name != nullptr)
        LoadSave_WriteFile(name, stored.data(), stored.size());
    Builtin_SetNumber(result, 0.0);
}

// ds_map_secure_save_buffer(map, buffer): the stored form written at the
// cursor as text; the write's answer.
void F_DsMapSecureSaveBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    const int32_t mapId = VXGI32(a.values, 0);
    const int32_t buffer = VXGI32(a.values, 1);
    const std::string stored = SecureMap_Encode(mapId);
    RValue text;
    text.v64 = 0;
    text.flags = 0;
    text.kind = VALUE_STRING;
    Value_InitString(&text, stored.c_str());
    const int32_t written = Buffer_WriteValue(buffer, BUFFER_TEXT, text);
    Value_Release(&text);
    Builtin_SetNumber(result, double(written));
}

// ds_map_secure_load(file): a new map, or -1.
void F_DsMapSecureLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, -1.0);
    BuiltinArgs<1> a(argc, args);
    const char* name = VXGS(a.values, 0);
    if (name == nullptr)
        return;
    uint32_t size = 0;
    // Read through the write rule, because a secure save lives in the save area, where
    // F_DsMapSecureSave wrote it.
    char* data = LoadSave_ReadSaveFile(name, &size);
    if (data == nullptr)
        return;
    const int32_t map = SecureMap_Decode(data, size);
    MemoryManager_Free(data);
    Builtin_SetNumber(result, double(map));
}

// ds_map_secure_load_buffer(buffer): the stored form read from the cursor
// to the buffer's end (the cursor advances); a new map, or -1.
void F_DsMapSecureLoadBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, -1.0);
    BuiltinArgs<1> a(argc, args);
    IBuffer* buffer = Buffer_GetByIndex(VXGI32(a.values, 0));
    if (buffer == nullptr || buffer->size < SECURE_MAP_TAG_LENGTH)
        return;
    const int64_t size = buffer->size;
    // One extra zeroed byte ends the payload even when the buffer holds no zero of its own.
    std::vector<char> stored(size_t(size) + 1, '\0');
    if (buffer->ReadBlock(stored.data(), 1, SECURE_MAP_TAG_LENGTH) != SECURE_MAP_TAG_LENGTH)
        return;
    buffer->ReadBlock(stored.data() + SECURE_MAP_TAG_LENGTH, 1, size - SECURE_MAP_TAG_LENGTH);
    Builtin_SetNumber(result, double(SecureMap_Decode(stored.data(), size_t(size))));
}
