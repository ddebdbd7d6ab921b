/*
 * Parses the shader chunk, which holds a count followed by that many record offsets into the whole
 * image. Each record gives a name, a type word, eight program offsets and a list of attribute-name
 * offsets, and may be followed by an extension block. Shader_LoadChunk walks the offset table and
 * calls ReadRecord for each nonzero offset; ReadRecord reads its texts through ReadText, and every
 * read is range-checked first. Parsed records are collected and passed to Shader_Load only after
 * all of them have parsed, so one bad record stops the load before any shader reaches the graphics
 * code.
 */
#include "runner/data/ShaderChunk.h"

#include "runner/data/WadImage.h"
#include "runner/graphics/Shader.h"

#include <cstring>

namespace {

// 44 bytes per record; the attribute-offset list starts right after them, at record + 44.
constexpr uint32_t kRecordWords = 11;  // name, type, eight programs, attribute count
// Indexes the eight program words, which begin at word 2 (+8), so slot 2 is word 4 (+16).
constexpr uint32_t kVertexSlot = 2;    // program word at +16
constexpr uint32_t kFragmentSlot = 3;  // program word at +20
// Set in the type word when an extension block follows the attribute list; it is masked out of the
// stored type.
constexpr uint32_t kExtensionBit = 0x80000000u;

// A text in the file's string form whose text starts at `offset`: the
// length word before it, and a zero byte right after its length.
bool ReadText(uint32_t offset, const char** text)
{
    uint32_t length = 0;
    // The offset < 4 test keeps offset - 4 from wrapping. The range covers the text and its
    // terminator: offset 100 with length 5 reads the length at 96 and needs bytes 100..105.
    if (offset < 4 || !Wad_ReadU32(offset - 4, &length) || !Wad_RangeInside(offset, uint64_t{length} + 1))
        return false;
    const char* at = reinterpret_cast<const char*>(Wad_Image + offset);
    // The text must end exactly at its length and hold no earlier zero byte, so its strlen equals
    // the stored length.
    if (at[length] != '\0' || std::memchr(at, 0, length) != nullptr)
        return false;
    *text = at;
    return true;
}

bool ReadRecord(uint32_t at, uint32_t index, ShaderSource* out)
{
    if (!Wad_RangeInside(at, kRecordWords * 4))
        return Wad_Fail("SHDR", "shader %u lies outside the file", index);
    uint32_t words[kRecordWords];
    for (uint32_t i = 0; i < kRecordWords; ++i)
        words[i] = Wad_U32At(Wad_Image + at + 4 * i);
    const char* name = nullptr;
    if (!ReadText(words[0], &name))
        return Wad_Fail("SHDR", "shader %u has no readable name", index);
    out->name = name;
    out->type = words[1] & ~kExtensionBit;
    for (uint32_t i = 0; i < 8; ++i)
        out->programOffsets[i] = words[2 + i];
    // Only the vertex and fragment programs are read as text; a zero offset means that source is
    // absent and leaves the field as it was.
    const uint32_t sources[2] = {words[2 + kVertexSlot], words[2 + kFragmentSlot]};
    const char** texts[2] = {&out->vertex, &out->fragment};
    for (int s = 0; s < 2; ++s)
        if (sources[s] != 0 && !ReadText(sources[s], texts[s]))
            return Wad_Fail("SHDR", "shader \"%s\" has a damaged %s source", name, s == 0 ? "vertex" : "fragment");
    const uint32_t count = words[10];
    // Computed in 64 bits so a record near the end of a 32-bit image cannot wrap past the range
    // check.
    const uint64_t names = uint64_t{at} + kRecordWords * 4;
    if (!Wad_RangeInside(names, uint64_t{count} * 4))
        return Wad_Fail("SHDR", "shader \"%s\" lists %u attributes past the end of the file", name, count);
    for (uint32_t i = 0; i < count; ++i) {
        const char* attribute = nullptr;
        if (!ReadText(Wad_U32At(Wad_Image + names + 4 * i), &attribute))
            return Wad_Fail("SHDR", "shader \"%s\" has a damaged attribute name", name);
        out->attributes.emplace_back(attribute);
    }
    if ((words[1] & kExtensionBit) == 0)
        return true;
    // The extension starts right after the attribute offsets: with 3 attributes it sits at record
    // + 44 + 12 = record + 56.
    const uint64_t extension = names + uint64_t{count} * 4;
    if (!Wad_RangeInside(extension, 4))
        return Wad_Fail("SHDR", "shader \"%s\" has no room for its extension", name);
    out->extensionVersion = Wad_U32At(Wad_Image + extension);
    // Version 1: four (offset, size) pairs; version 2 also the offsets at
    // +36 and +44 from the version word.
    if (out->extensionVersion >= 1) {
        if (!Wad_RangeInside(extension + 4, 32))
            return Wad_Fail("SHDR", "shader \"%s\" has a cut extension", name);
        // Words at +4 through +32 from the version word fill extension[0..7].
        for (uint32_t i = 0; i < 8; ++i)
            out->extension[i] = Wad_U32At(Wad_Image + extension + 4 + 4 * i);
    }
    if (out->extensionVersion >= 2) {
        // The 12-byte check covers +36 through +47, which holds both words read below.
        if (!Wad_RangeInside(extension + 36, 12))
            return Wad_Fail("SHDR", "shader \"%s\" has a cut extension", name);
        out->extension[8] = Wad_U32At(Wad_Image + extension + 36);
        out->extension[9] = Wad_U32At(Wad_Image + extension + 44);
    }
    return true;
}

}  // namespace

bool Shader_LoadChunk(const WadChunk& chunk)
{
    // The count word itself needs 4 bytes.
    if (chunk.size < 4)
        return Wad_Fail(chunk.tag, "the chunk is %u bytes long, too short for its count", chunk.size);
    const uint32_t count = Wad_U32At(chunk.payload);
    // Compared by division so count * 4 cannot overflow: a 12-byte chunk allows at most (12 - 4) /
    // 4 = 2 offsets.
    if (count > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its %u record offsets do not fit its %u bytes", count, chunk.size);
    std::vector<ShaderSource> sources;
    sources.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = Wad_U32At(chunk.payload + 4 + 4 * i);
        // A zero offset marks an empty entry; it is skipped, but `i` still counts it, so error
        // messages keep the table index.
        if (at == 0)
            continue;
        ShaderSource source;
        // The first bad record ends the whole load; the records parsed so far are discarded.
        if (!ReadRecord(at, i, &source))
            return false;
        sources.push_back(std::move(source));
    }
    Shader_Load(std::move(sources));
    return true;
}
