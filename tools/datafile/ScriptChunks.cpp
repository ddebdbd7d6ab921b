// Scripts (a name and a code entry each) and the two lists of code entries
// run at game start and at game end.
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

void WriteCodeIndexList(CDataImage& image, const std::vector<uint32_t>& codeIndexes)
{
    image.U32(static_cast<uint32_t>(codeIndexes.size()));
    for (uint32_t index : codeIndexes)
        image.U32(index);
}

}  // namespace

void Chunk_WriteScripts(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.scripts.size()));
    for (uint32_t i = 0; i < desc.scripts.size(); ++i) {
        const std::optional<ScriptDesc>& script = desc.scripts[i];
        if (!script)
            continue;  // an absent script keeps offset 0
        image.SetEntry(table, i);
        image.TextRef(script->name);
        image.U32(script->codeIndex);
    }
}

void Chunk_WriteGlobalScripts(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    WriteCodeIndexList(image, desc.globalScripts);
}

void Chunk_WriteGameEndScripts(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    WriteCodeIndexList(image, desc.gameEndScripts);
}

void Chunk_WriteStrings(CDataImage& image, const DataFileDesc&, BuildState&)
{
    image.WriteStringPayload();
}

}  // namespace datafile
