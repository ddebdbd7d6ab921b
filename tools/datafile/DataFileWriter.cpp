#include "tools/datafile/DataFileWriter.h"

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

bool HasSprites(const DataFileDesc& desc)
{
    return !desc.sprites.empty();
}

bool HasBackgrounds(const DataFileDesc& desc)
{
    return !desc.backgrounds.empty();
}

bool HasFonts(const DataFileDesc& desc)
{
    return !desc.fonts.empty();
}

// Sprite frames, backgrounds and glyph sheets are packed onto the same pages.
bool HasPictures(const DataFileDesc& desc)
{
    return HasSprites(desc) || HasBackgrounds(desc) || HasFonts(desc);
}

bool HasTextureGroups(const DataFileDesc& desc)
{
    return !desc.textureGroups.empty();
}

bool HasEmbeddedImages(const DataFileDesc& desc)
{
    return !desc.embeddedImages.empty();
}

bool HasSounds(const DataFileDesc& desc)
{
    return !desc.sounds.empty();
}

bool HasAudioGroups(const DataFileDesc& desc)
{
    return !desc.audioGroups.empty();
}

bool HasPaths(const DataFileDesc& desc)
{
    return !desc.paths.empty();
}

bool HasExtensions(const DataFileDesc& desc)
{
    return !desc.extensions.empty();
}

bool HasTimeLines(const DataFileDesc& desc)
{
    return !desc.timelines.empty();
}

bool HasShaders(const DataFileDesc& desc)
{
    return !desc.shaders.empty();
}

struct ChunkEntry {
    char tag[5];
    ChunkWriter write;
    bool (*present)(const DataFileDesc&);  // null: always written
};

// File order. The header comes first (the reader needs its byte-code version
// for every later chunk); the code entries come before the variable and
// function chunks, whose reference chains point into the code; the string
// chunk comes last, once every text has been referenced. The sprite and
// texture chunks are written only for a description with sprites (or
// backgrounds, whose pictures share the pages); the page
// entries come after the sprite records that point at them, and the pages
// after the entries, which the runner binds to the pages' textures. The
// texture groups come before the pages, whose reader maps the groups' page
// numbers to texture ids; the embedded images name entries already written.
constexpr ChunkEntry kChunks[] = {
    {"GEN8", Chunk_WriteHeader, nullptr},
    {"OPTN", Chunk_WriteOptions, nullptr},
    {"LANG", Chunk_WriteLanguages, nullptr},
    {"EXTN", Chunk_WriteExtensions, HasExtensions},
    {"SOND", Chunk_WriteSounds, HasSounds},
    {"AGRP", Chunk_WriteAudioGroups, HasAudioGroups},
    {"SPRT", Chunk_WriteSprites, HasSprites},
    {"BGND", Chunk_WriteBackgrounds, HasBackgrounds},
    {"PATH", Chunk_WritePaths, HasPaths},
    {"SCPT", Chunk_WriteScripts, nullptr},
    {"GLOB", Chunk_WriteGlobalScripts, nullptr},
    {"GMEN", Chunk_WriteGameEndScripts, nullptr},
    {"SHDR", Chunk_WriteShaders, HasShaders},
    {"FONT", Chunk_WriteFonts, HasFonts},
    {"TMLN", Chunk_WriteTimeLines, HasTimeLines},
    {"OBJT", Chunk_WriteObjects, nullptr},
    {"ROOM", Chunk_WriteRooms, nullptr},
    {"TPAG", Chunk_WriteTexturePages, HasPictures},
    {"CODE", Chunk_WriteCode, nullptr},
    {"VARI", Chunk_WriteVariables, nullptr},
    {"FUNC", Chunk_WriteFunctions, nullptr},
    {"TGIN", Chunk_WriteTextureGroups, HasTextureGroups},
    {"EMBI", Chunk_WriteEmbeddedImages, HasEmbeddedImages},
    {"TXTR", Chunk_WriteTextures, HasPictures},
    {"AUDO", Chunk_WriteAudio, HasSounds},
    {"STRG", Chunk_WriteStrings, nullptr},
};

}  // namespace

std::vector<uint8_t> DataFile_Build(const DataFileDesc& desc)
{
    CDataImage image;
    BuildState state;
    for (const std::string& text : desc.leadingStrings)
        image.Intern(text);
    for (const ChunkEntry& chunk : kChunks) {
        if (chunk.present != nullptr && !chunk.present(desc))
            continue;
        image.BeginChunk(chunk.tag);
        chunk.write(image, desc, state);
        image.EndChunk();
    }
    return image.Finish();
}

}  // namespace datafile
