#pragma once
// The controller mapping database: lines of the public game-controller
// mapping format ("GUID,name,key:binding,...") that bring a raw joystick's
// buttons, axes and hats into the standard pad layout. Records are kept in
// one list, newest first, so a later mapping for a GUID wins. Only records
// whose platform is the running one (linux) are ever found. Mapping text is
// outside input: the parser never reads past its text. Main thread only.

#include <cstdint>
#include <string>

// Binding slots in element order; the key of each is in `kMappingKeys`.
constexpr int32_t MAPPING_ELEMENT_COUNT = 21;
constexpr int32_t MAPPING_ELEMENT_LEFTX = 16;
constexpr int32_t MAPPING_ELEMENT_BACK = 20;

constexpr int32_t MAPPING_PLATFORM_WINDOWS = 0;
constexpr int32_t MAPPING_PLATFORM_MACOS = 1;
constexpr int32_t MAPPING_PLATFORM_ANDROID = 4;
constexpr int32_t MAPPING_PLATFORM_LINUX = 6;
// The platform records are found for.
constexpr int32_t MAPPING_PLATFORM_RUNNING = MAPPING_PLATFORM_LINUX;

enum MappingBindingKind : int32_t { Binding_None = 0, Binding_Axis = 1, Binding_Button = 2, Binding_Hat = 3 };
enum : int32_t { Binding_PositiveHalf = 1, Binding_NegativeHalf = 2, Binding_Inverted = 4 };

struct MappingBinding {
    int32_t kind = Binding_None;
    int32_t index = -1;
    int32_t hatMask = -1;
    int32_t modifiers = 0;
};

struct GamepadMapping {
    GamepadMapping* next = nullptr;
    std::string guid;
    std::string name;
    int32_t platform = MAPPING_PLATFORM_RUNNING;  // until the text names one
    bool inDatabase = false;
    MappingBinding bindings[MAPPING_ELEMENT_COUNT];
};

extern const char* const kMappingKeys[MAPPING_ELEMENT_COUNT];

// One mapping line; null (nothing logged) when it has no GUID and name
// each ended by a comma. The caller owns the record.
GamepadMapping* Mapping_Parse(const char* text);
// Every line that is not a comment, each added at the head; a line without
// a record is logged. Answers the number added.
int32_t Mapping_LoadText(const char* text, int64_t length);
// The file from the save area, else from the game's folder.
int32_t Mapping_LoadFile(const char* fileName);
// Adds a parsed record at the head of the list.
void Mapping_Add(GamepadMapping* mapping);
// The newest record of the running platform for the 16 GUID bytes.
GamepadMapping* Mapping_Find(const uint8_t guid[16]);
// GUID, name, platform and every bound element (modifiers not written).
std::string Mapping_ToString(const GamepadMapping* mapping);
// Every record, newest first, each followed by a line feed.
std::string Mapping_ListAll();
// The list emptied (shut-down, tests).
void Mapping_FreeAll();
// 32 lower-case hex digits.
std::string Mapping_GuidText(const uint8_t guid[16]);
