/*
 * Parses the TGIN chunk into one global list of texture groups and answers lookups on it by index,
 * by name and by texture id. TextureGroup_Read checks the chunk head, then each group record and
 * its five lists against the whole file image, and replaces the list only when every group has
 * read. TextureGroup_MapPages later turns the chunk's page numbers in each texture list into
 * texture ids. The lookups return pointers into the list, which are valid only until the next read
 * or reset.
 */
#include "runner/graphics/TextureGroup.h"


#include <algorithm>
#include <cstdio>
#include <cstring>


namespace {

// The groups of the last chunk that read whole; a later successful read or TextureGroup_Reset
// replaces them and ends the validity of pointers handed out before.
std::vector<TextureGroup> g_groups;

// Little-endian u32 from four bytes at any alignment.
uint32_t U32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Formats up to three numbers into `error` when one is given and always returns false, so a reader
// can fail in a single return statement; text longer than the buffer is cut.
bool Fail(std::string* error, const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c);
    if (error != nullptr)
        *error = text;
    return false;
}

struct Image {
    const uint8_t* bytes;
    uint32_t length;
    // True when offset..offset+size lies inside the image; subtracting from length rather than
    // adding to offset keeps the test from overflowing. With length 100, offset 96 holds 4 bytes
    // but not 5.
    bool Holds(uint64_t offset, uint64_t size) const { return offset <= length && size <= length - offset; }
};

// A list: u32 count then count u32 values; offset 0 is an empty list.
bool ReadList(const Image& image, uint32_t offset, std::vector<int32_t>* out)
{
    out->clear();
    if (offset == 0)
        return true;
    if (!image.Holds(offset, 4))
        return false;
    const uint32_t count = U32(image.bytes + offset);
    // The count is widened before it is multiplied by 4, so a huge count fails the bounds test
    // instead of wrapping.
    if (!image.Holds(uint64_t(offset) + 4, uint64_t(count) * 4))
        return false;
    out->reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        out->push_back(int32_t(U32(image.bytes + offset + 4 + 4 * size_t(i))));
    return true;
}

bool ReadGroup(const Image& image, uint32_t index, uint32_t offset, TextureGroup* group, std::string* error)
{
    // A group offset of 0 is an error, not an absent group.
    if (offset == 0 || !image.Holds(offset, 24))
        return Fail(error, "group %u: its record at offset %u lies outside the file", index, offset);
    uint32_t field[6];
    for (int i = 0; i < 6; ++i)
        field[i] = U32(image.bytes + offset + 4 * i);
    // Name offset 0 leaves the name empty; otherwise a NUL must occur before the file ends, so the
    // string copy below stops inside the image.
    if (field[0] != 0) {
        if (field[0] >= image.length || std::memchr(image.bytes + field[0], 0, image.length - field[0]) == nullptr)
            return Fail(error, "group %u: its name at offset %u is not a text inside the file", index, field[0]);
        group->name = reinterpret_cast<const char*>(image.bytes + field[0]);
    }
    // Record fields 1 to 5 fill these in this order.
    std::vector<int32_t>* lists[5] = {&group->textures, &group->sprites, &group->skeletonSprites, &group->fonts,
                                      &group->tilesets};
    for (int i = 0; i < 5; ++i)
        if (!ReadList(image, field[i + 1], lists[i]))
            return Fail(error, "group %u: list %u at offset %u does not lie inside the file", index, uint32_t(i),
                        field[i + 1]);
    // Counts the entries that are page numbers from the chunk before anything else is appended, so
    // TextureGroup_MapPages maps only these.
    group->chunkTextures = uint32_t(group->textures.size());
    return true;
}

}  // namespace

bool TextureGroup_Read(const uint8_t* bytes, uint32_t length, uint32_t payloadOffset, uint32_t size,
                       std::string* error)
{
    const Image image{bytes, length};
    if (bytes == nullptr || !image.Holds(payloadOffset, size))
        return Fail(error, "the chunk of %u bytes at %u lies outside the file", size, payloadOffset);
    if (size < 8)
        return Fail(error, "the chunk is %u bytes long, too short for its version and count", size);
    const uint8_t* payload = bytes + payloadOffset;
    const uint32_t version = U32(payload);
    if (version > 1)
        return Fail(error, "version %u is newer than 1", version);
    const uint32_t count = U32(payload + 4);
    // Each offset takes 4 bytes after the 8-byte head: a 20-byte chunk fits at most 3 groups.
    if (count > (size - 8) / 4)
        return Fail(error, "its %u group offsets do not fit its %u bytes", count, size);
    // Built in a local vector and moved in only after every group reads, so any failure leaves the
    // groups read before in place.
    std::vector<TextureGroup> groups(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadGroup(image, i, U32(payload + 8 + 4 * size_t(i)), &groups[i], error))
            return false;
    g_groups = std::move(groups);
    return true;
}

void TextureGroup_Reset() { g_groups.clear(); }

// Only the entries the chunk gave are page numbers. The skeleton sprites'
// textures after them are ids already, however many each sprite has, so
// the mapped part is counted in textures, not in skeleton sprites.
void TextureGroup_MapPages(int32_t pageCount, int32_t (*pageTexture)(int32_t page))
{
    for (TextureGroup& group : g_groups)
        for (uint32_t i = 0; i < group.chunkTextures && i < group.textures.size(); ++i)
            if (group.textures[i] >= 0 && group.textures[i] < pageCount)
                group.textures[i] = pageTexture(group.textures[i]);
}

int32_t TextureGroup_Count() { return int32_t(g_groups.size()); }

TextureGroup* TextureGroup_At(int32_t index)
{
    return index >= 0 && index < TextureGroup_Count() ? &g_groups[size_t(index)] : nullptr;
}

TextureGroup* TextureGroup_Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (TextureGroup& group : g_groups)
        if (group.name == name)
            return &group;
    return nullptr;
}

TextureGroup* TextureGroup_FindByTexture(int32_t textureId)
{
    // Searches the whole texture list, chunk part and appended part alike, and returns the first
    // group holding the id; values are compared as stored, so before mapping a page number can
    // match.
    for (TextureGroup& group : g_groups)
        if (std::find(group.textures.begin(), group.textures.end(), textureId) != group.textures.end())
            return &group;
    return nullptr;
}
