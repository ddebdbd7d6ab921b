#pragma once
// The error report: where an error happened (the running event, object,
// timeline and room, a shader being reported, the interpreter's position),
// the report's text, its dialog and the end of the run it brings. Core's
// `Error_Raise`, `Error_Show` and `Error_ShowMessage` reach it through the
// reporter `ErrorReport_Register` gives core at start-up. Main thread only.

#include <string>

#include "runner/vm/VMFrameInfo.h"

// Where an error happens, as its report names it.
struct ErrorPlace {
    // The event running (-1 none, -2 room creation code, 100000 a timeline
    // moment) and its number.
    int eventType = -1;
    int eventNumber = -1;
    const char* eventName = nullptr;     // display name of type and number
    const char* objectName = nullptr;    // the object defining the running handler
    const char* timelineName = nullptr;  // the timeline of a running moment
    const char* roomName = nullptr;      // the current room
    // While a shader compile failure is being reported: its name (else
    // null) and whether the fragment stage failed.
    const char* shaderName = nullptr;
    bool shaderFragment = false;
    bool interpreting = false;  // byte code runs: `frame` tells where
    VMFrameInfo frame{};
};

// Where the engine stands now: the running event, the current room, a
// shader being reported and the interpreter's position.
ErrorPlace Error_CurrentPlace();

// The report of a message at a place: the header for the place, the
// interpreter's position, the message and the chain of compiled functions.
// A null message counts as "".
std::string Error_BuildReport(const ErrorPlace& place, const char* message, bool fatal);

// The reporter's calls (see `ErrorReporter`): the fatal report and the end
// of the run, the report of a message, and a finished text shown.
void ErrorReport_Raise(const char* message);
void ErrorReport_Show(const char* message, bool fatal);
void ErrorReport_ShowMessage(const char* text, bool fatal);

// Lays the text out for the error dialog, stores it in `ErrorForm` and shows
// the dialog (or hands it to a connected debugger). True when the user chose
// Abort.
bool Error_PrepareDialog(const char* text, bool nonFatal);

// Gives core the reporter above (once, at start-up).
void ErrorReport_Register();
