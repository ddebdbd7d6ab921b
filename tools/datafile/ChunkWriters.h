// The writer of each chunk, called in file order by DataFile_Build. Each
// writes one chunk payload at the image's current position.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/datafile/PlaceholderArt.h"

struct json_object;

namespace datafile {

class CDataImage;
struct DataFileDesc;

// An event's or a timeline moment's action record: the runner reads the
// code index at +32 of its 36 bytes.
inline constexpr size_t kActionCodeIndexAt = 32;
inline constexpr size_t kActionRecordSize = 36;

// What one chunk leaves for a later one: where each code entry's byte code
// landed, for the function and variable reference chains; every sprite
// frame's art with the place of the word that will hold its page entry's
// offset; the texture pages once the frames are packed.
struct BuildState {
    std::vector<size_t> codePos;
    std::vector<ArtImage> frames;
    std::vector<size_t> frameSlots;
    std::vector<ArtImage> pages;
};

using ChunkWriter = void (*)(CDataImage&, const DataFileDesc&, BuildState&);

void Chunk_WriteHeader(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteOptions(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteLanguages(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteExtensions(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteScripts(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteGlobalScripts(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteGameEndScripts(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteObjects(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteRooms(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteCode(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteVariables(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteFunctions(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteStrings(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteSprites(CDataImage&, const DataFileDesc&, BuildState&);
// The body of a skeleton sprite's record, after its fixed fields
// (SkeletonRecord.cpp).
struct SkeletonDesc;
void SkeletonRecord_Write(CDataImage&, const SkeletonDesc&);
void Chunk_WriteBackgrounds(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteTexturePages(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteTextures(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteTextureGroups(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteEmbeddedImages(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteSounds(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteAudioGroups(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteAudio(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WritePaths(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteFonts(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteTimeLines(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteShaders(CDataImage&, const DataFileDesc&, BuildState&);

// The description's "texture_groups" and "embedded_images" arrays.
void Description_ReadTextureGroups(json_object* array, const std::string& path, DataFileDesc& desc);
void Description_ReadEmbeddedImages(json_object* array, const std::string& path, DataFileDesc& desc);
// The "fonts" (drawn from font files) and "shaders" arrays; relative file
// names are found in baseDir.
void Description_ReadFonts(json_object* array, const std::string& path, const std::string& baseDir, DataFileDesc& desc);
void Description_ReadShaders(json_object* array, const std::string& path, const std::string& baseDir,
                             DataFileDesc& desc);
// The description's "sounds" and "audio_groups" arrays.
void Description_ReadSounds(json_object* array, const std::string& path, DataFileDesc& desc);
void Description_ReadAudioGroups(json_object* array, const std::string& path, DataFileDesc& desc);
// The "extensions" array: packages, their files (hooks and functions).
void Description_ReadExtensions(json_object* array, const std::string& path, DataFileDesc& desc);

}  // namespace datafile
