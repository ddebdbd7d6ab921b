// Texture groups (TGIN) and embedded images (EMBI).
//
// TGIN: version 1, count, count offsets to group records of six offsets
// (name text, then the page, sprite, skeleton-sprite, font and tileset
// lists); each list is a count and that many u32 values.
// EMBI: version 1, count, then count pairs {name text offset, offset of a
// sprite frame's texture-page entry}.
#include <stdexcept>
#include <string>

#include <json-c/json.h>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"
#include "tools/datafile/JsonFields.h"

namespace datafile {

namespace {

// Each of a group's five lists is stored as a count followed by that many values.
void WriteList(CDataImage& image, const std::vector<uint32_t>& values)
{
    image.U32(static_cast<uint32_t>(values.size()));
    for (uint32_t v : values)
        image.U32(v);
}

// A missing key gives an empty list, and each item must be an integer from 0 to INT32_MAX.
std::vector<uint32_t> ReadIndexes(CJsonFields& fields, const char* key)
{
    std::vector<uint32_t> out;
    json_object* array = fields.Take(key);
    if (!array)
        return out;
    const std::string path = fields.PathOf(key);
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i)
        out.push_back(uint32_t(Json_Int(Json_ArrayItem(array, i), Json_ItemPath(path, i), 0, INT32_MAX)));
    return out;
}

}  // namespace

void Chunk_WriteTextureGroups(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    // The version word comes before the table, so the count and the offsets follow it.
    image.U32(1);  // version
    const size_t table = image.BeginTable(static_cast<uint32_t>(desc.textureGroups.size()));
    for (uint32_t i = 0; i < desc.textureGroups.size(); ++i) {
        const TextureGroupDesc& group = desc.textureGroups[i];
        image.SetEntry(table, i);
        image.TextRef(group.name);
        // Five words are reserved after the name. Each one is then patched with the position of
        // its list, written right after, so the lists follow the slots in the order pages,
        // sprites, skeleton sprites, fonts, tilesets.
        const size_t slots = image.Pos();
        image.Zero(5 * 4);
        const std::vector<uint32_t>* lists[5] = {&group.pages, &group.sprites, &group.skeletonSprites, &group.fonts,
                                                 &group.tilesets};
        for (size_t k = 0; k < 5; ++k) {
            image.Patch32(slots + 4 * k, CDataImage::Offset(image.Pos()));
            WriteList(image, *lists[k]);
        }
    }
}

void Chunk_WriteEmbeddedImages(CDataImage& image, const DataFileDesc& desc, BuildState& state)
{
    image.U32(1);  // version
    // The pairs follow the count inline, with no offset table.
    image.U32(static_cast<uint32_t>(desc.embeddedImages.size()));
    for (const EmbeddedImageDesc& embedded : desc.embeddedImages) {
        // frameSlots is filled by the sprite writer, so the sprites must be written before this
        // chunk.
        if (embedded.frame >= state.frameSlots.size())
            throw std::invalid_argument("embedded image \"" + embedded.name + "\" names frame " +
                                        std::to_string(embedded.frame) + " of " +
                                        std::to_string(state.frameSlots.size()) + " sprite frames");
        image.TextRef(embedded.name);
        // This copies whatever word sits in the frame's slot. It is the offset of the frame's page
        // entry only after the texture-page writer has patched it, so TPAG must be written before
        // EMBI; before that the slot still holds 0.
        image.U32(image.Read32(state.frameSlots[embedded.frame]));
    }
}

void Description_ReadTextureGroups(json_object* array, const std::string& path, DataFileDesc& desc)
{
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i) {
        // Unlike the sound reader, null items are not kept as absent entries here.
        CJsonFields fields(Json_ArrayItem(array, i), Json_ItemPath(path, i));
        TextureGroupDesc group;
        group.name = Json_Text(fields.Require("name"), fields.PathOf("name"));
        group.pages = ReadIndexes(fields, "pages");
        group.sprites = ReadIndexes(fields, "sprites");
        group.skeletonSprites = ReadIndexes(fields, "skeleton_sprites");
        group.fonts = ReadIndexes(fields, "fonts");
        group.tilesets = ReadIndexes(fields, "tilesets");
        fields.CheckAllKnown();
        desc.textureGroups.push_back(std::move(group));
    }
}

void Description_ReadEmbeddedImages(json_object* array, const std::string& path, DataFileDesc& desc)
{
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i) {
        CJsonFields fields(Json_ArrayItem(array, i), Json_ItemPath(path, i));
        EmbeddedImageDesc embedded;
        embedded.name = Json_Text(fields.Require("name"), fields.PathOf("name"));
        // The frame is a global frame index, checked against the number of frames only when the
        // chunk is written.
        embedded.frame = uint32_t(Json_Int(fields.Require("frame"), fields.PathOf("frame"), 0, INT32_MAX));
        fields.CheckAllKnown();
        desc.embeddedImages.push_back(std::move(embedded));
    }
}

}  // namespace datafile
