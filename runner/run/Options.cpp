/*
 * Reads the options chunk into Options_Game and keeps the constants it carries. The chunk's first
 * word chooses the layout: a negative word means the flagged layout, whose flags word packs the
 * boolean options as bits beside a few whole words; otherwise every option has its own word. The
 * kFields table gives each option's place in both layouts and the setter that stores it, so
 * ReadFlagged and ReadWords share one description. Options_Load then passes the results to the
 * error and collision layers, reads the loading image and finally the constant list.
 */
#include "runner/data/ConstantNames.h"
#include "runner/run/Options.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Constants.h"
#include "runner/core/Error.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/DrawState.h"
#include "runner/object/Collision.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Language.h"
#include "runner/run/OptionsIni.h"

namespace {

struct ConstantPair {
    const char* name;
    const char* value;
};
// Name and value pairs kept for the game, in chunk order, pointing into the data image.
// ReadConstants fills the list; Options_Defaults and each load empty it.
std::vector<ConstantPair> g_constants;

constexpr uint32_t kFlaggedVersion = 2;
constexpr uint32_t kFlagsAt = 8;
constexpr uint32_t kFlaggedCountAt = 60;
// Byte offsets: the flags word and the constant count of the flagged layout, then the constant
// count of the word layout, below which every option's word lies.
constexpr uint32_t kWordCountAt = 140;

using Setter = void (*)(GameOptions& o, uint32_t value);

// Where an option sits: its bit of the flags word and its word in the
// flagged layout, its word in the word layout (-1: not there).
struct OptionField {
    int flagBit;
    int flaggedWord;
    int wordOffset;
    Setter set;
};

// Flag setters store any nonzero value as true; word setters take the 32-bit value as signed.
#define FLAG(member) [](GameOptions& o, uint32_t v) { o.member = v != 0; }
#define WORD(member) [](GameOptions& o, uint32_t v) { o.member = int32_t(v); }

// In the flagged layout, entries with a flag bit read that bit and the rest read their flagged
// word. The last five entries have no place in the word layout, so that layout never sets them.
const OptionField kFields[] = {
    {0, -1, 0, FLAG(fullScreen)},
    {1, -1, 4, FLAG(flag1)},
    {2, -1, 8, WORD(audioSetting)},
    {3, -1, 12, FLAG(flag3)},
    {4, -1, 16, FLAG(showCursor)},
    {-1, 16, 20, WORD(scale)},
    {5, -1, 24, FLAG(flag5)},
    {6, -1, 28, FLAG(flag6)},
    {-1, 20, 32, [](GameOptions& o, uint32_t v) { o.windowColour = v; }},
    {7, -1, 36, FLAG(changeDisplayMode)},
    {-1, 24, 40, WORD(colourDepth)},
    {-1, 28, 44, WORD(resolution)},
    {-1, 32, 48, WORD(frequency)},
    {8, -1, 52, FLAG(flag8)},
    {-1, 36, 56, WORD(vertexSync)},
    {9, -1, 60, FLAG(altEnterFullScreen)},
    {10, -1, 64, FLAG(keyFlags[0])},
    {11, -1, 68, FLAG(keyFlags[1])},
    {12, -1, 72, FLAG(keyFlags[2])},
    {13, -1, 76, FLAG(keyFlags[3])},
    {14, -1, 80, FLAG(keyFlags[4])},
    {-1, 40, 84, WORD(priority)},
    {15, -1, 88, FLAG(freezeWhenInactive)},
    {16, -1, 92, FLAG(progressFlag)},
    {17, -1, 108, FLAG(flag17)},
    {-1, 56, 112, [](GameOptions& o, uint32_t v) { o.loadingValue = v != 0 ? 1 : 0; }},
    {18, -1, 116, FLAG(flag18)},
    {20, -1, 124, FLAG(flag20)},
    {21, -1, 128, FLAG(everyErrorFatal)},
    {22, -1, 132, FLAG(flag22)},
    {24, -1, -1, FLAG(flag24)},
    {25, -1, -1, FLAG(flag25)},
    {26, -1, -1, FLAG(collisionTree)},
    {27, -1, -1, FLAG(collisionSecond)},
    {28, -1, -1, FLAG(fileAccess)},
};

#undef FLAG
#undef WORD

// The flag that only files of byte-code version 5 and later carry.
constexpr int kLateFlagBit = 23;
constexpr uint32_t kLateFlagWord = 136;
constexpr uint32_t kLoadingImageFlagged = 52;
constexpr uint32_t kLoadingImageWord = 104;

uint32_t Word(const WadChunk& chunk, uint32_t at)
{
    return Wad_U32At(chunk.payload + at);
}

bool ReadLoadingImage(const WadChunk& chunk, uint32_t at)
{
    uint32_t offset = Word(chunk, at);
    // Cleared first, so a zero offset or a failure leaves no image from an earlier load.
    Options_Game.loadingImage = nullptr;
    if (offset == 0)
        return true;
    // Only the first byte is checked against the image; the option then points into the image
    // itself.
    if (!Wad_RangeInside(offset, 1))
        return Wad_Fail(chunk.tag, "the loading image (offset %u) lies outside the file", offset);
    Options_Game.loadingImage = Wad_Image + offset;
    return true;
}

void ReadFlagged(const WadChunk& chunk)
{
    uint32_t flags = Word(chunk, kFlagsAt);
    for (const OptionField& f : kFields) {
        // A field with a flag bit gets that bit's 0 or 1 even when its setter is a word setter, as
        // audioSetting's is.
        if (f.flagBit >= 0)
            f.set(Options_Game, (flags >> f.flagBit) & 1);
        else if (f.flaggedWord >= 0)
            f.set(Options_Game, Word(chunk, uint32_t(f.flaggedWord)));
    }
    if (GameHeader.bytecodeVersion > 4)
        Options_Game.flag23 = ((flags >> kLateFlagBit) & 1) != 0;
    // Games of the new object model always get both collision options, whatever bits 26 and 27
    // say.
    if (GameHeader.newObjectModel) {
        Options_Game.collisionTree = true;
        Options_Game.collisionSecond = true;
    }
}

void ReadWords(const WadChunk& chunk)
{
    for (const OptionField& f : kFields)
        if (f.wordOffset >= 0)
            f.set(Options_Game, Word(chunk, uint32_t(f.wordOffset)));
    // The late flag is read only for byte-code version 5 and later; older files keep its start
    // value.
    if (GameHeader.bytecodeVersion > 4)
        Options_Game.flag23 = Word(chunk, kLateFlagWord) != 0;
}

// An unsigned number, decimal or hexadecimal after a lower-case "0x" (an
// upper-case "0X" reads as the decimal 0).
uint32_t ParseColour(const char* text)
{
    if (text[0] == '0' && text[1] == 'x')
        return uint32_t(strtoul(text + 2, nullptr, 16));
    return uint32_t(strtoul(text, nullptr, 10));
}

int32_t ParseDecimal(const char* text)
{
    // strtol gives 0 for text without digits and stops at the first non-digit. The result is
    // clamped because long may be wider than 32 bits.
    long value = strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// The runner's own settings among the constants; true when the pair was
// one of them.
bool ApplySetting(const ConstantPair& pair)
{
    if (strcmp(pair.name, "@@SleepMargin") == 0) {
        // The data file's sleep margin replaces the command-line one, passed through
        // CommandLine_ClampSleepMargin.
        CommandLine_Options.sleepMargin = CommandLine_ClampSleepMargin(ParseDecimal(pair.value));
        return true;
    }
    if (strcmp(pair.name, "@@DrawColour") == 0) {
        Options_Game.drawColour = ParseColour(pair.value);
        Options_Game.drawColourGiven = true;
        // The draw colour also becomes the drawing layer's current and default colour at once.
        Draw_SetColourAndDefault(Options_Game.drawColour);
        return true;
    }
    return false;
}

bool ReadConstants(const WadChunk& chunk, uint32_t countAt)
{
    uint32_t count = Word(chunk, countAt);
    // Each pair takes two words after the count word. With 100 bytes and the count at 60, at most
    // (100 - 60 - 4) / 8 = 4 pairs fit. Options_Load has already checked that the chunk holds the
    // count word, so the subtraction cannot wrap.
    if (count > (chunk.size - countAt - 4) / 8)
        return Wad_Fail(chunk.tag, "its %u constants do not fit its %u bytes", count, chunk.size);
    std::vector<ConstantPair> pairs(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameAt = Word(chunk, countAt + 4 + 8 * i);
        uint32_t valueAt = Word(chunk, countAt + 8 + 8 * i);
        pairs[i].name = Wad_String(nameAt);
        // A zero value offset gives an empty text rather than a failure.
        pairs[i].value = valueAt == 0 ? "" : Wad_String(valueAt);
        if (pairs[i].name == nullptr || pairs[i].value == nullptr)
            return Wad_Fail(chunk.tag, "constant %u names a text outside the file (offsets %u, %u)", i, nameAt,
                            valueAt);
    }
    // Every pair is checked before any is applied, so a bad offset leaves no setting applied and
    // no constant stored.
    for (const ConstantPair& pair : pairs) {
        if (ApplySetting(pair))
            continue;
        // VersionMajor and VersionMinor are parsed and also stay among the game's constants.
        g_constants.push_back(pair);
        if (strcmp(pair.name, "VersionMajor") == 0)
            Options_Game.versionMajor = ParseDecimal(pair.value);
        else if (strcmp(pair.name, "VersionMinor") == 0)
            Options_Game.versionMinor = ParseDecimal(pair.value);
    }
    return true;
}

}  // namespace

// Also turns both collision options off and resets the error layer's two flags.
void Options_Defaults()
{
    Options_Game = GameOptions{};
    g_constants.clear();
    Error_DialogsAllowed = true;
    Error_EveryErrorFatal = false;
    Collision_SetOptions(false, false);
}

bool Options_Load(const WadChunk& chunk)
{
    // A chunk under four bytes is never taken as flagged, and it then fails the word layout's
    // length check.
    bool flagged = chunk.size >= 4 && int32_t(Word(chunk, 0)) < 0;
    uint32_t countAt = flagged ? kFlaggedCountAt : kWordCountAt;
    // This check also covers every fixed-offset read below, since all of them lie before the count
    // word.
    if (chunk.size < countAt + 4)
        return Wad_Fail(chunk.tag, "the chunk is %u bytes long, too short for its %s layout", chunk.size,
                        flagged ? "flagged" : "word");
    if (flagged && Word(chunk, 4) != kFlaggedVersion)
        return Wad_Fail(chunk.tag, "the flagged layout has version %u, not %u", Word(chunk, 4), kFlaggedVersion);
    if (flagged)
        ReadFlagged(chunk);
    else
        ReadWords(chunk);
    // A window asked for on the command line overrides the file's full-screen option.
    if (CommandLine_Options.inAWindow)
        Options_Game.fullScreen = false;
    Error_EveryErrorFatal = Options_Game.everyErrorFatal;
    // Passed on only after the layout is read, so the collision options forced for the new object
    // model take effect.
    Collision_SetOptions(Options_Game.collisionTree, Options_Game.collisionSecond);
    if (!ReadLoadingImage(chunk, flagged ? kLoadingImageFlagged : kLoadingImageWord))
        return false;
    // Cleared again so that reloading the chunk does not add to the constants of the last load.
    g_constants.clear();
    return ReadConstants(chunk, countAt);
}

int32_t Options_ConstantCount()
{
    return int32_t(g_constants.size());
}

const char* Options_ConstantName(int32_t index)
{
    return index >= 0 && size_t(index) < g_constants.size() ? g_constants[size_t(index)].name : nullptr;
}

const char* Options_ConstantValue(int32_t index)
{
    return index >= 0 && size_t(index) < g_constants.size() ? g_constants[size_t(index)].value : nullptr;
}

bool Options_PrepareConstants()
{
    std::vector<const char*> names;
    for (const ConstantPair& pair : g_constants)
        names.push_back(pair.name);
    // The names point into the data image; the count is that of the stored constants, which leaves
    // out the runner's settings.
    return Code_Constant_Prepare(names.data(), int32_t(names.size()));
}

bool Options_DisplayModeRequest(int32_t* resolution, int32_t* frequency, int32_t* depth)
{
    // When no display-mode change is asked for, the outputs are left untouched.
    if (!Options_Game.changeDisplayMode)
        return false;
    *resolution = Options_Game.resolution;
    *frequency = Options_Game.frequency;
    *depth = Options_Game.colourDepth;
    return true;
}


