#pragma once
// The reader of the data file's extension chunk ("EXTN").
//
// Payload: u32 package count, then that many u32 offsets of package
// records (0: an empty slot). Offsets count from the image start; a text is
// the offset of its first character (0: none). Package record: name, two
// texts kept unread, u32 file count, file record offsets (0: an empty
// file). File record: library name, final hook, init hook, kind, u32
// function count, function record offsets (0: a function with its
// defaults). Function record: name, id, call kind, result kind, external
// name, argument count, then that many argument kinds (the first 16 kept).
//
// Every offset, count and text is checked against the image, and ids must
// lie in 0 .. EXTENSION_ID_LIMIT - 1; records may be shared, but no more
// packages, files and functions are made than the image has words.
// Anything else ends the load.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExtensionPackage;
struct WadChunk;

constexpr int32_t EXTENSION_ID_LIMIT = 1 << 20;

// Reads the payload at [payloadOffset, payloadOffset + payloadSize) of
// `image`; false with the reason in `error`, and `packages` empty, for a
// damaged chunk.
bool ExtensionReader_Read(const uint8_t* image, uint32_t imageSize, uint32_t payloadOffset, uint32_t payloadSize,
                          std::vector<std::unique_ptr<CExtensionPackage>>* packages, std::string* error);

// The chunk table's reader: the packages of the loaded image.
bool Extension_Load(const WadChunk& chunk);
// The chunk table's reset: no packages.
void Extension_Unload();
