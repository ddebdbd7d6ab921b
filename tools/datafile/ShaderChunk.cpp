// Shaders: one record per game shader, its GLSL sources as texts of the
// string chunk in the program slots at +16 and +20 (see README.md for the
// vertex input names).
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

constexpr int kProgramSlots = 8;
constexpr int kVertexSlot = 2;    // +16
constexpr int kFragmentSlot = 3;  // +20

}  // namespace

void Chunk_WriteShaders(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.shaders.size()));
    for (uint32_t i = 0; i < desc.shaders.size(); ++i) {
        const std::optional<ShaderDesc>& shader = desc.shaders[i];
        if (!shader)
            continue;
        image.SetEntry(table, i);
        image.TextRef(shader->name);
        image.U32(shader->type & 0x7FFFFFFFu);  // no extension block
        for (int slot = 0; slot < kProgramSlots; ++slot) {
            const std::optional<std::string>* source = slot == kVertexSlot     ? &shader->vertex
                                                     : slot == kFragmentSlot ? &shader->fragment
                                                                             : nullptr;
            if (source != nullptr && source->has_value())
                image.TextRef(**source);
            else
                image.U32(0);
        }
        image.U32(static_cast<uint32_t>(shader->attributes.size()));
        for (const std::string& attribute : shader->attributes)
            image.TextRef(attribute);
    }
}

}  // namespace datafile
