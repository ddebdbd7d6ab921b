#pragma once
// The table of the ten best scores with the players' names, kept between
// runs in "hiscore.dat" in the save area. Start-up clears it and reads the
// file; shut-down writes it back only when an entry was added since it was
// last read or written, so a run that only clears the table leaves the file
// as it was. Main thread only.
//
// File layout (little-endian): "HISC", the total length of the file (u32),
// then for each place in order a u32 name length L, the L name bytes
// padded with 0xF0 to a multiple of 4, and the i32 score; a place without
// a name is written as two zero words.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int32_t HIGHSCORE_PLACES = 10;
// Names longer than this in a file stop the reading of the file.
constexpr uint32_t HIGHSCORE_LONGEST_NAME = 256;

// The settings of the high-score window, which the desktop never shows:
// the built-ins set them, and only the nobody text is read, by the
// table's clear.
constexpr int32_t Highscore_Rgb(int32_t red, int32_t green, int32_t blue) { return red | green << 8 | blue << 16; }
struct HighscoreWindowSettings {
    int32_t background = -1;
    bool border = true;
    int32_t backgroundColour = Highscore_Rgb(255, 251, 240);
    int32_t newColour = Highscore_Rgb(255, 0, 0);
    int32_t otherColour = 0;
    std::string fontName = "Times New Roman";
    int32_t fontSize = 12;
    std::optional<std::string> caption = "Top Ten Players";
    std::optional<std::string> nobody = "<nobody>";
    std::optional<std::string> escape = "press <Escape> to close";
};

extern HighscoreWindowSettings Highscore_Window;
// The text a cleared place holds ("<nobody>" at start).
const char* HighscoreSettings_NobodyText();
// Every setting at its start value.
void HighscoreSettings_Reset();

// Every place gets the nobody text of the high-score settings and 0; the
// changed mark is not touched.
void Highscore_Clear();
// Start-up: the high-score settings at their start and the cleared table.
void Highscore_Init();
// Inserts before the first place whose score is lower (after equal ones);
// the tenth entry drops out. A score not above place 10's changes nothing.
// A null name makes a place without a name.
void Highscore_Add(const char* name, int32_t value);
// The name of place 1 to 10; null for a place without a name and for any
// other place.
const char* Highscore_GetName(int32_t place);
// The score of place 1 to 10; 0 for any other place.
int32_t Highscore_GetValue(int32_t place);
// The place (1 to 10) of the entry added last; 0 before any.
int32_t Highscore_LastPlace();
// The high-score window is not shown on the desktop.
void Highscore_Show();

// The table as the file holds it.
std::vector<uint8_t> Highscore_Encode();
// Reads a file's bytes into the table: a wrong magic or a stored length
// beyond the data leaves the table as it was; a name longer than 256 bytes
// or a place cut short stops the reading, and the places after it keep
// their entries. The changed mark is cleared either way.
void Highscore_Decode(const uint8_t* data, uint32_t size);

// Reads "hiscore.dat" from the save area when it is there.
void Highscore_Load();
// Writes "hiscore.dat" when an entry was added since the last read or
// write.
void Highscore_SaveIfChanged();
// Shut-down: saves when changed, then forgets the names.
void Highscore_Free();
