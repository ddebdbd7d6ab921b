#pragma once
// What the runtime core needs of the subsystems above it, as one table of
// calls. Each subsystem stores its own functions into `EngineHooks` when it
// starts; until then every entry gives the answer of an engine in which that
// subsystem is not present (no window, no room, no event running, no
// interpreter, no debugger). The core never links against those subsystems.

#include <cstdint>

struct RValue;

// Where the interpreter stands, for error reports. The texts stay valid
// until the interpreter runs on.
struct VMFrameInfo {
    const char* codeName;    // the running code entry's name
    bool hasLineTable;       // false: only the code name is known
    int32_t line;            // source line number ("#line" honoured)
    const char* sourceName;  // source file name from "#line"; null: use codeName
    const char* lineText;    // the source line ("<unknown source line>" without debug text)
};

struct EngineHookTable {
    // Main loop, window and input.
    bool (*Run_IsHeadless)();              // "-headless" was given
    bool (*Run_StartedByAnotherGame)();    // this game was launched by another game
    void (*Run_SetExitCode)(int code);     // the value the program will return
    void (*Run_SetRoomChangeCode)(int code);
    void (*Window_PostQuit)();
    void (*IO_Clear)();                    // forget all keyboard and mouse state
    void (*ProcessMessages)();             // pump the window events of the main thread
    int (*Option_SleepMargin)();           // milliseconds spent spinning by the precise sleep
    // Shows `ErrorForm` modally; 1 for Abort, 0 for Ignore.
    int (*ErrorDialog_Show)();

    // Graphics.
    void (*Graphics_PreDialog)();
    // While a shader compile failure is being reported: its name (else null)
    // and whether the fragment stage failed.
    const char* (*Shader_FailedName)();
    bool (*Shader_FailedIsFragment)();

    // Core built-ins.
    void (*Game_End)();

    // Game data: the header's object-model flag.
    bool (*Game_NewObjectModel)();

    // Event dispatch and rooms: the event running now (type -1: none,
    // -2 room creation code, 100000 a timeline moment).
    int (*Event_CurrentType)();
    int (*Event_CurrentNumber)();
    const char* (*Event_CurrentName)();         // display name of type and number
    const char* (*Event_CurrentObjectName)();   // the object defining the running handler
    const char* (*Event_CurrentTimelineName)();
    const char* (*Room_CurrentName)();

    // Byte-code interpreter: false while no byte code runs.
    bool (*VM_CurrentFrame)(VMFrameInfo* out);

    // Files: a whole file with a terminating zero in a new memory-manager
    // block (the caller frees it), or null when it cannot be read; from the
    // save area or from the game's read path.
    char* (*LoadSave_ReadSaveFile)(const char* name, uint32_t* outSize);
    char* (*LoadSave_ReadFile)(const char* name, uint32_t* outSize);
    // Data-structure grids: a new grid's index (negative when none could be
    // made); storing a copy of a value into a cell, false for a missing grid
    // or a cell outside it.
    int (*DsGrid_Create)(int width, int height);
    bool (*DsGrid_SetCell)(int grid, int column, int row, const RValue* value);

    // Debugger link.
    bool (*Debug_IsConnected)();
    // Hands an error text to the debugger and waits in its paused loop until
    // the debugger lets the game go on.
    void (*Debug_PausedLoop)(const char* errorText);
};

extern EngineHookTable EngineHooks;

// Puts every entry back to its "not present" answer (tests).
void EngineHooks_Reset();
