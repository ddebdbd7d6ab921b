// The language table: entry ids, then per language its name, its region
// and one text per entry id (offset 0 where a language lacks the text).
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

void Chunk_WriteLanguages(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const LanguageTableDesc& table = desc.languages;
    const size_t entryCount = table.entryIds.size();
    image.U32(table.firstWord);
    image.U32(static_cast<uint32_t>(table.languages.size()));
    image.U32(static_cast<uint32_t>(entryCount));
    for (const std::string& id : table.entryIds)
        image.TextRef(id);
    for (const LanguageDesc& language : table.languages) {
        image.TextRef(language.name);
        image.TextRef(language.region);
        // Every block has one word per entry id, whatever the language holds.
        for (size_t i = 0; i < entryCount; ++i) {
            if (i < language.texts.size() && language.texts[i])
                image.TextRef(*language.texts[i]);
            else
                image.U32(0);
        }
    }
}

}  // namespace datafile
