// The description's "fonts" and "shaders" arrays. Fonts are drawn from
// font files here, while the description is read, so a missing file or a
// face without the wanted characters is reported at its field's path.
#include <json-c/json.h>

#include <cstdio>
#include <limits>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/FontRaster.h"
#include "tools/datafile/JsonFields.h"

namespace datafile {

namespace {

// ReadSmallFile stops and fails once a shader source file grows past this size (16 MiB).
constexpr size_t kMaxSourceBytes = 16u << 20;

// Empty or absolute paths, or an empty base directory, come back unchanged. Otherwise
// "fonts/a.ttf" under "data" gives "data/fonts/a.ttf", and a base ending in '/' gets no second
// slash.
std::string Resolved(const std::string& file, const std::string& baseDir)
{
    if (file.empty() || file[0] == '/' || baseDir.empty())
        return file;
    return baseDir.back() == '/' ? baseDir + file : baseDir + "/" + file;
}

// Each character of a UTF-8 text as a one-character range.
void AddCharacters(const std::string& text, const std::string& path,
                   std::vector<std::pair<uint32_t, uint32_t>>& ranges)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: below 0x80 gives 1, 110xxxxx gives 2, 1110xxxx
        // gives 3 and 11110xxx gives 4. A continuation byte or any other lead gives 0 and fails.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            Json_Fail(path, "not valid UTF-8 at byte " + std::to_string(i));
        // The mask keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4. For
        // "é", bytes C3 A9, this gives 3, then 3 << 6 | 0x29 = 233.
        uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                Json_Fail(path, "not valid UTF-8 at byte " + std::to_string(i + k));
            c = c << 6 | (next & 0x3F);
        }
        if (c > 0xFFFF)
            Json_Fail(path, "character " + std::to_string(c) + " lies outside 0-65535, which glyph records cannot hold");
        // Repeated characters are harmless because WantedCharacters collects them into a set.
        ranges.emplace_back(c, c);
        i += length;
    }
}

FontDesc ReadFont(json_object* item, const std::string& path, const std::string& baseDir)
{
    CJsonFields fields(item, path);
    FontDesc font;
    FontSource source;
    font.name = Json_Text(fields.Require("name"), fields.PathOf("name"));
    // The "file" field is resolved against the description's directory before FreeType opens it.
    source.file = Resolved(Json_Text(fields.Require("file"), fields.PathOf("file")), baseDir);
    Json_OptInt(fields, "face_index", source.faceIndex);
    Json_OptFloat(fields, "size", source.size);
    uint32_t bold = 0, italic = 0, antialias = 1;
    Json_OptFlag(fields, "bold", bold);
    Json_OptFlag(fields, "italic", italic);
    Json_OptFlag(fields, "antialias", antialias);
    source.bold = bold != 0;
    source.italic = italic != 0;
    source.antialias = antialias != 0;
    Json_OptInt(fields, "sheet_width", source.sheetWidth);
    if (json_object* ranges = fields.Take("ranges")) {
        const std::string rangesPath = fields.PathOf("ranges");
        const size_t n = Json_ArrayLength(ranges, rangesPath);
        for (size_t i = 0; i < n; ++i) {
            const std::string itemPath = Json_ItemPath(rangesPath, i);
            json_object* pair = Json_ArrayItem(ranges, i);
            if (Json_ArrayLength(pair, itemPath) != 2)
                Json_Fail(itemPath, "expected [first, last]");
            // Both ends are limited to 0-65535, the range a glyph record can hold.
            const auto first = uint32_t(Json_Int(Json_ArrayItem(pair, 0), Json_ItemPath(itemPath, 0), 0, 0xFFFF));
            const auto last = uint32_t(Json_Int(Json_ArrayItem(pair, 1), Json_ItemPath(itemPath, 1), 0, 0xFFFF));
            if (first > last)
                Json_Fail(itemPath, "the first character comes after the last");
            source.ranges.emplace_back(first, last);
        }
    }
    if (json_object* characters = fields.Take("characters"))
        AddCharacters(Json_Text(characters, fields.PathOf("characters")), fields.PathOf("characters"), source.ranges);
    // With neither "ranges" nor "characters" giving anything, or with an empty "ranges" array, the
    // font covers characters 32 through 127.
    if (source.ranges.empty())
        source.ranges.emplace_back(32, 127);
    // These fields go to the FontDesc rather than the source, and Font_Rasterise leaves them as
    // set here.
    Json_OptText(fields, "face_name", font.faceName);
    Json_OptInt(fields, "charset", font.charset);
    Json_OptFloat(fields, "scale_x", font.xscale);
    Json_OptFloat(fields, "scale_y", font.yscale);
    Json_OptInt(fields, "ascender_offset", font.ascenderOffset);
    // Unknown keys are reported before the slow rasterising starts.
    fields.CheckAllKnown();
    try {
        Font_Rasterise(source, font);
    } catch (const CFontRasterError& fault) {
        // Raster errors are thrown again as description errors at the font's own path.
        Json_Fail(path, fault.what());
    }
    return font;
}

// Reads the file in 64 KiB pieces. It returns false when the file cannot be opened, a read fails,
// or the text passes kMaxSourceBytes, and text may then hold part of the file. The file is closed
// on every path.
bool ReadSmallFile(const std::string& file, std::string& text)
{
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    char buffer[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
        ok = text.size() <= kMaxSourceBytes;
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    return ok;
}

// A source as one text, an array of lines, or {"file": path}.
std::string ReadSource(json_object* value, const std::string& path, const std::string& baseDir)
{
    if (Json_IsText(value))
        return Json_Text(value, path);
    if (json_object_is_type(value, json_type_array)) {
        std::string text;
        const size_t n = Json_ArrayLength(value, path);
        for (size_t i = 0; i < n; ++i)
            text += Json_Text(Json_ArrayItem(value, i), Json_ItemPath(path, i)) + "\n";
        return text;
    }
    // Any value that is neither text nor an array must be an object whose only field is "file".
    // CJsonFields rejects anything else.
    CJsonFields fields(value, path);
    const std::string file = Resolved(Json_Text(fields.Require("file"), fields.PathOf("file")), baseDir);
    fields.CheckAllKnown();
    std::string text;
    if (!ReadSmallFile(file, text))
        Json_Fail(fields.PathOf("file"), "cannot read \"" + file + "\" (or it is larger than 16 MiB)");
    return text;
}

ShaderDesc ReadShader(json_object* item, const std::string& path, const std::string& baseDir)
{
    CJsonFields fields(item, path);
    ShaderDesc shader;
    shader.name = Json_Text(fields.Require("name"), fields.PathOf("name"));
    // The type may be a number or hexadecimal text.
    Json_OptWord(fields, "type", shader.type);
    shader.vertex = ReadSource(fields.Require("vertex"), fields.PathOf("vertex"), baseDir);
    shader.fragment = ReadSource(fields.Require("fragment"), fields.PathOf("fragment"), baseDir);
    if (json_object* attributes = fields.Take("attributes")) {
        const std::string attributesPath = fields.PathOf("attributes");
        const size_t n = Json_ArrayLength(attributes, attributesPath);
        for (size_t i = 0; i < n; ++i)
            shader.attributes.push_back(Json_Text(Json_ArrayItem(attributes, i), Json_ItemPath(attributesPath, i)));
    }
    fields.CheckAllKnown();
    return shader;
}

}  // namespace

void Description_ReadFonts(json_object* array, const std::string& path, const std::string& baseDir, DataFileDesc& desc)
{
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i) {
        json_object* item = Json_ArrayItem(array, i);
        // A JSON null item is kept as an empty entry, so array index i stays entry i of the font
        // table. Chunk_WriteFonts skips empty entries.
        desc.fonts.push_back(item ? std::optional(ReadFont(item, Json_ItemPath(path, i), baseDir)) : std::nullopt);
    }
}

void Description_ReadShaders(json_object* array, const std::string& path, const std::string& baseDir,
                             DataFileDesc& desc)
{
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i) {
        json_object* item = Json_ArrayItem(array, i);
        // As with fonts, null items keep their place as empty shader entries.
        desc.shaders.push_back(item ? std::optional(ReadShader(item, Json_ItemPath(path, i), baseDir)) : std::nullopt);
    }
}

}  // namespace datafile
