#pragma once
// What loading and preparing the game needs of the subsystems around it, as
// one table of calls. Each subsystem stores its functions into
// `DataServices` when it starts; until then an entry is null and the loader
// behaves as in an engine without that subsystem: a missing reset or
// prepare step is skipped, a missing variable-name table resolves no name
// (byte code that names a variable then cannot be loaded). The loader never
// links against those subsystems.

#include <cstdint>

class CInstance;
struct CompiledCodeLink;

class CIniFile;

struct DataServiceTable {
    // The compiled game: fills the code link. Null: no compiled code is
    // linked (tests, tools).
    void (*CompiledCode_FillLink)(CompiledCodeLink* link);

    // Main loop, window and options.
    bool (*Option_InAWindow)();               // "-inawindow" was given
    void (*InitKWLFunctions)();               // registers every built-in function
    void (*Option_SetDefaults)();             // game options back to their defaults
    void (*GameSpeed_SetFPS)(double fps);
    void (*Display_SetAllowedOrientations)(bool landscape, bool portrait, bool landscapeFlipped,
                                           bool portraitFlipped);
    void (*IO_ReadVirtualButtons)(const CIniFile& ini);
    // A top-most message box; null writes the text to the main console.
    void (*ShowMessageBox)(const char* text);

    // Objects, collector and the script-object runtime.
    // Numbers the collector's generations and makes the global object with
    // `slotCount` variables in the oldest generation; with
    // `collectorRoot` (header flag bit 15) it becomes a root and the
    // collector thread starts.
    CInstance* (*GlobalObject_Create)(int32_t slotCount, bool collectorRoot);
    // The extension packages' global-object callback, when one is set.
    void (*Extension_GlobalObjectCallback)(CInstance* globalObject);
    void (*JS_CreateStandardObjects)();
    void (*JS_CreateResourceObject)();
    // Frees every camera and makes the default camera (newer object model).
    void (*Camera_ResetAll)();

    // Variable names and ids. Each answers -1 for a name it cannot place.
    // The header's choices, told once its first read is done: byte-code
    // version 15 or later (the table scheme), and the script-object runtime.
    void (*Variable_ConfigureNames)(bool tableScheme, bool objectRuntime);
    void (*Variable_InitTables)(int32_t globalCount, int32_t instanceCount, int32_t localCount);
    int32_t (*Variable_DefineName)(const char* name, int32_t scope, int32_t slot);
    int32_t (*Variable_FindOrAddName)(const char* name);
    int32_t (*Variable_BuiltIn_Find)(const char* name);
    // Adds a copy of a name to the global-name table at its first free entry.
    void (*Variable_AddGlobalName)(const char* name);
    // The code-locals table of the FUNC chunk, already checked against the
    // image: a u32 record count, then per record {u32 local count n, u32
    // name offset} and n pairs {u32 local index, u32 name offset}; every
    // name offset names a terminated text inside the image.
    void (*Variable_LoadLocalNames)(const uint8_t* image, uint32_t imageSize, const uint8_t* table,
                                    uint32_t size);

    // The prepare steps; each answers false on failure.
    bool (*Extension_Prepare)();
    bool (*Code_Constant_Prepare)();
    bool (*TimeLine_Prepare)();
    bool (*Object_Prepare)();
    bool (*Room_Prepare)();
    bool (*Sound_Prepare)();          // hardware set-up, then every legacy sound
    void (*Audio_PrepareGroups)();
    void (*Debug_WaitWhilePaused)();  // services the debugger while it holds the game

    // Graphics start.
    // The full-screen display mode the options chunk asked for: false when
    // none was asked for, else the resolution, frequency and depth codes.
    bool (*Option_DisplayModeRequest)(int32_t* resolution, int32_t* frequency, int32_t* depth);
    bool (*Display_ChangeMode)(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel);
    bool (*GR_D3D_Init)(int32_t width, int32_t height, uint32_t infoFlags);
    void (*Background_InitTextures)();
    void (*Sprite_InitTextures)();

    // Shut-down.
    void (*Path_FreeAll)();
    void (*TimeLine_FreeAll)();
};

extern DataServiceTable DataServices;

// Every entry back to null (tests).
void DataServices_Reset();

// Installs the variable-name tables of the object subsystem into the
// variable entries above.
void DataServices_UseVariableNames();
