/*
 * Keeps the ten places in one file-level table, g_scores, which Add, Clear and Decode change and
 * Encode turns into the bytes of hiscore.dat. Load reads the file through the save sandbox and
 * passes its bytes to Decode. SaveIfChanged writes Encode's bytes back only when Add has set the
 * changed mark, and Decode and each save clear that mark. Free saves first and then empties every
 * entry, so it belongs after the last Add. Cleared places take the nobody text from the window
 * settings, which Init resets before it clears the table.
 */
#include "runner/support/HighScoreTable.h"

#include <cstring>
#include <optional>
#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

HighscoreWindowSettings Highscore_Window;

const char* HighscoreSettings_NobodyText() { return Highscore_Window.nobody ? Highscore_Window.nobody->c_str() : nullptr; }

void HighscoreSettings_Reset() { Highscore_Window = HighscoreWindowSettings{}; }

namespace {

constexpr const char* kScoreFile = "hiscore.dat";
// Fills the gap after a name up to the next multiple of 4 bytes.
constexpr uint8_t kNamePadding = 0xF0;

struct ScoreEntry {
    std::optional<std::string> name;
    int32_t value = 0;
};

struct ScoreTable {
    ScoreEntry places[HIGHSCORE_PLACES];
    bool changed = false;
    // A zero-based index, -1 before any Add; Highscore_LastPlace adds 1 for scripts.
    int32_t lastPlace = -1;
};

ScoreTable g_scores;

void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(word >> shift));
}

uint32_t WordAt(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint32_t RoundUpTo4(uint32_t n) { return (n + 3u) & ~3u; }

}  // namespace

void Highscore_Clear()
{
    const char* nobody = HighscoreSettings_NobodyText();
    for (ScoreEntry& entry : g_scores.places) {
        entry.name = std::string(nobody != nullptr ? nobody : "");
        entry.value = 0;
    }
}

void Highscore_Init()
{
    HighscoreSettings_Reset();
    Highscore_Clear();
    g_scores.changed = false;
    g_scores.lastPlace = -1;
}

void Highscore_Add(const char* name, int32_t value)
{
    int32_t place = 0;
    // Stops at the first lower score, so equal scores stay ahead: with 50, 40, 40 on top, a new 40
    // lands at index 3.
    while (place < HIGHSCORE_PLACES && g_scores.places[place].value >= value)
        ++place;
    if (place == HIGHSCORE_PLACES)
        return;
    // Moves from the bottom up so each entry moves once; the old last entry is overwritten and
    // lost.
    for (int32_t i = HIGHSCORE_PLACES - 1; i > place; --i)
        g_scores.places[i] = std::move(g_scores.places[i - 1]);
    ScoreEntry& entry = g_scores.places[place];
    // A null name stores no name, which Encode writes as two zero words.
    entry.name = name != nullptr ? std::optional<std::string>(name) : std::nullopt;
    entry.value = value;
    g_scores.changed = true;
    g_scores.lastPlace = place;
}

const char* Highscore_GetName(int32_t place)
{
    if (place < 1 || place > HIGHSCORE_PLACES || !g_scores.places[place - 1].name)
        return nullptr;
    return g_scores.places[place - 1].name->c_str();
}

int32_t Highscore_GetValue(int32_t place)
{
    return place >= 1 && place <= HIGHSCORE_PLACES ? g_scores.places[place - 1].value : 0;
}

int32_t Highscore_LastPlace() { return g_scores.lastPlace + 1; }

void Highscore_Show() {}

std::vector<uint8_t> Highscore_Encode()
{
    // The four zero bytes after the magic hold the total length and are filled in once every place
    // is written.
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
    for (const ScoreEntry& entry : g_scores.places) {
        if (!entry.name) {
            PutWord(out, 0);
            PutWord(out, 0);
            continue;
        }
        const uint32_t length = uint32_t(entry.name->size());
        PutWord(out, length);
        out.insert(out.end(), entry.name->begin(), entry.name->end());
        // A 5-byte name takes 8 stored bytes, 3 of them 0xF0; a name of a multiple of 4 bytes gets
        // no padding.
        out.resize(out.size() + (RoundUpTo4(length) - length), kNamePadding);
        PutWord(out, uint32_t(entry.value));
    }
    const uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + size_t(i)] = uint8_t(total >> (8 * i));
    return out;
}

void Highscore_Decode(const uint8_t* data, uint32_t size)
{
    g_scores.changed = false;
    // Any of these checks returning leaves every place as it was.
    if (data == nullptr || size < 8 || std::memcmp(data, "HISC", 4) != 0 || WordAt(data + 4) > size)
        return;
    uint32_t at = 8;
    for (ScoreEntry& entry : g_scores.places) {
        // at never passes size, so these subtractions cannot wrap.
        if (size - at < 4)
            return;
        const uint32_t length = WordAt(data + at);
        if (length > HIGHSCORE_LONGEST_NAME)
            return;
        const uint32_t stored = RoundUpTo4(length);
        // Room is needed for the padded name plus the score word after it.
        if (size - at - 4 < stored + 4)
            return;
        at += 4;
        // A stored length of 0 reads back as a place without a name, including an empty name that
        // was written.
        if (length == 0)
            entry.name.reset();
        else
            entry.name = std::string(reinterpret_cast<const char*>(data + at), length);
        at += stored;
        entry.value = int32_t(WordAt(data + at));
        at += 4;
    }
}

void Highscore_Load()
{
    // Quietly: a run whose save area is not known yet has no table to read.
    const std::string path = SaveSandbox_WritePathQuiet(kScoreFile);
    uint32_t size = 0;
    char* data = path.empty() ? nullptr : LoadSave_LoadWholeFile(path.c_str(), &size);
    // With no data the size passed is 0, so Decode returns at once but still clears the changed
    // mark.
    Highscore_Decode(reinterpret_cast<const uint8_t*>(data), data != nullptr ? size : 0);
    MemoryManager_Free(data);
}

void Highscore_SaveIfChanged()
{
    if (!g_scores.changed)
        return;
    const std::vector<uint8_t> bytes = Highscore_Encode();
    // The bare file name is passed; the changed mark is cleared after the write.
    LoadSave_WriteFile(kScoreFile, bytes.data(), bytes.size());
    g_scores.changed = false;
}

void Highscore_Free()
{
    Highscore_SaveIfChanged();
    for (ScoreEntry& entry : g_scores.places)
        entry = ScoreEntry{};
    g_scores.lastPlace = -1;
}
