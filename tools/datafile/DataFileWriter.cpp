#include "tools/datafile/DataFileWriter.h"

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

struct ChunkEntry {
    char tag[5];
    ChunkWriter write;
};

// File order. The header comes first (the reader needs its byte-code version
// for every later chunk); the code entries come before the variable and
// function chunks, whose reference chains point into the code; the string
// chunk comes last, once every text has been referenced.
constexpr ChunkEntry kChunks[] = {
    {"GEN8", Chunk_WriteHeader},
    {"OPTN", Chunk_WriteOptions},
    {"LANG", Chunk_WriteLanguages},
    {"SCPT", Chunk_WriteScripts},
    {"GLOB", Chunk_WriteGlobalScripts},
    {"GMEN", Chunk_WriteGameEndScripts},
    {"OBJT", Chunk_WriteObjects},
    {"ROOM", Chunk_WriteRooms},
    {"CODE", Chunk_WriteCode},
    {"VARI", Chunk_WriteVariables},
    {"FUNC", Chunk_WriteFunctions},
    {"STRG", Chunk_WriteStrings},
};

}  // namespace

std::vector<uint8_t> DataFile_Build(const DataFileDesc& desc)
{
    CDataImage image;
    BuildState state;
    for (const std::string& text : desc.leadingStrings)
        image.Intern(text);
    for (const ChunkEntry& chunk : kChunks) {
        image.BeginChunk(chunk.tag);
        chunk.write(image, desc, state);
        image.EndChunk();
    }
    return image.Finish();
}

}  // namespace datafile
