// The writer of each chunk, called in file order by DataFile_Build. Each
// writes one chunk payload at the image's current position.
#pragma once

#include <cstddef>
#include <vector>

namespace datafile {

class CDataImage;
struct DataFileDesc;

// What one chunk leaves for a later one: where each code entry's byte code
// landed, for the function and variable reference chains.
struct BuildState {
    std::vector<size_t> codePos;
};

using ChunkWriter = void (*)(CDataImage&, const DataFileDesc&, BuildState&);

void Chunk_WriteHeader(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteOptions(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteLanguages(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteScripts(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteGlobalScripts(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteGameEndScripts(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteObjects(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteRooms(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteCode(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteVariables(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteFunctions(CDataImage&, const DataFileDesc&, BuildState&);
void Chunk_WriteStrings(CDataImage&, const DataFileDesc&, BuildState&);

}  // namespace datafile
