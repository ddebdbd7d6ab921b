/*
 * Parses the "LANG" chunk into a list of entry ids and one record per language, held in file-scope
 * tables that the accessors read by index. Language_Load empties the tables first, builds the new
 * ones in locals and swaps them in only once every offset has been checked, so a failed load
 * leaves an empty table and marker -1. Every string is a pointer into the data image, so the
 * tables hold only as long as that image does.
 */
#include "runner/run/Language.h"

#include <vector>

#include "runner/data/WadImage.h"

namespace {

// One language: its name, its region and one text per entry id, in entry order; any of them may be
// null where the file gives offset 0.
struct LanguageRecord {
    const char* name = nullptr;
    const char* region = nullptr;
    std::vector<const char*> texts;
};

std::vector<const char*> g_entryIds;
std::vector<LanguageRecord> g_languages;
int32_t g_marker = -1;

constexpr uint32_t kHeaderWords = 3;

// A text of the table: null for offset 0; false for one outside the image.
bool Text(uint32_t offset, const char** text)
{
    *text = offset == 0 ? nullptr : Wad_String(offset);
    // A null from Wad_String for a nonzero offset is what counts as lying outside the image.
    return offset == 0 || *text != nullptr;
}

}  // namespace

void Language_Free()
{
    g_entryIds.clear();
    g_languages.clear();
    g_marker = -1;
}

bool Language_Load(const WadChunk& chunk)
{
    Language_Free();
    if (chunk.size < kHeaderWords * 4)
        return Wad_Fail(chunk.tag, "the chunk is %u bytes long, too short for its counts", chunk.size);
    int32_t languages = Wad_S32At(chunk.payload + 4);
    int32_t entries = Wad_S32At(chunk.payload + 8);
    if (languages < 1 || entries < 1)
        return true;
    // The payload needed, in 32-bit words: three header words, one id per entry, and per language
    // a name, a region and one text per entry. For 2 languages of 3 entries that is 3 + 3 + 2 * 5
    // = 16 words, or 64 bytes. It is computed in 64 bits so large counts cannot wrap past the
    // check.
    uint64_t words = kHeaderWords + uint64_t(entries) + uint64_t(languages) * (uint64_t(entries) + 2);
    if (words > chunk.size / 4)
        return Wad_Fail(chunk.tag, "%d languages of %d texts do not fit its %u bytes", languages, entries,
                        chunk.size);
    const uint8_t* at = chunk.payload + kHeaderWords * 4;
    auto next = [&at](const char** text) {
        uint32_t offset = Wad_U32At(at);
        at += 4;
        return Text(offset, text) ? true : Wad_Fail("LANG", "a text (offset %u) lies outside the file", offset);
    };
    std::vector<const char*> ids(static_cast<size_t>(entries), nullptr);
    for (const char*& id : ids)
        if (!next(&id))
            return false;
    std::vector<LanguageRecord> table(static_cast<size_t>(languages));
    for (LanguageRecord& language : table) {
        if (!next(&language.name) || !next(&language.region))
            return false;
        language.texts.assign(size_t(entries), nullptr);
        for (const char*& text : language.texts)
            if (!next(&text))
                return false;
    }
    g_entryIds.swap(ids);
    g_languages.swap(table);
    g_marker = 0;
    return true;
}

int32_t Language_Marker()
{
    return g_marker;
}

int32_t Language_Count()
{
    return int32_t(g_languages.size());
}

int32_t Language_EntryCount()
{
    return int32_t(g_entryIds.size());
}

const char* Language_EntryId(int32_t entry)
{
    return entry >= 0 && size_t(entry) < g_entryIds.size() ? g_entryIds[size_t(entry)] : nullptr;
}

const char* Language_Name(int32_t language)
{
    return language >= 0 && size_t(language) < g_languages.size() ? g_languages[size_t(language)].name : nullptr;
}

const char* Language_Region(int32_t language)
{
    return language >= 0 && size_t(language) < g_languages.size() ? g_languages[size_t(language)].region : nullptr;
}

const char* Language_Text(int32_t language, int32_t entry)
{
    if (language < 0 || size_t(language) >= g_languages.size() || entry < 0 || size_t(entry) >= g_entryIds.size())
        return nullptr;
    return g_languages[size_t(language)].texts[size_t(entry)];
}
