#pragma once
// The sprites and objects of a writer-made data file, read by their own
// chunk readers over the image as the loader holds it, for tests of
// instances that need real objects and sprites.

#include <cstdint>
#include <vector>

#include "ChunkSupport.h"
#include "runner/data/DataFile.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/WadImage.h"
#include "runner/object/Object.h"
#include "runner/startup/GameLoad.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

class TestGame {
public:
    // False when a reader refuses its chunk.
    bool Load(const datafile::DataFileDesc& desc)
    {
        image_ = datafile::DataFile_Build(desc);
        if (!Wad_PrescanChunks(image_.data(), static_cast<uint32_t>(image_.size())))
            return false;
        const ChunkPlace sprt = FindChunk(image_, "SPRT");
        if (sprt.size != 0) {
            WadChunk chunk{{'S', 'P', 'R', 'T', 0}, 0, static_cast<uint32_t>(sprt.offset),
                           static_cast<uint32_t>(sprt.size), image_.data() + sprt.offset};
            chunk.tagValue = Wad_U32At(image_.data() + sprt.offset - 8);
            if (!Sprite_Load(chunk))
                return false;
        }
        const ChunkPlace objt = FindChunk(image_, "OBJT");
        return Object_Load(image_.data(), image_.size(), objt.offset, objt.size, ObjectLoadInputs{});
    }

    void Unload()
    {
        Object_FreeAll();
        Sprite_Init();
        Wad_Free();
        Wad_ClearLoadError();
    }

private:
    std::vector<uint8_t> image_;
};

// The instances on an object's own list, in list order.
inline std::vector<CInstance*> ObjectMembers(int32_t objectIndex)
{
    std::vector<CInstance*> members;
    const CObject* object = Object_FindByIndex(objectIndex);
    for (const ObjectInstanceNode* node = object != nullptr ? object->instances.first : nullptr; node != nullptr;
         node = node->next)
        members.push_back(node->instance);
    return members;
}
