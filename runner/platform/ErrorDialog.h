#pragma once
// The error dialog: the report of `ErrorForm` in a message box captioned
// "Code Error" with the buttons Abort, Ignore (only for a non-fatal report),
// Copy (puts the report's UTF-8 text on the clipboard and shows the box
// again) and Clear (drops the report's text and shows the box again with a
// blank text, so that a later Copy copies nothing).
//
// No box blocks a run that cannot show one: with "-headless", with
// "-noerrors", without video, or on the offscreen video driver, the dialog
// answers at once (Abort for a fatal report, Ignore otherwise); the report
// reaches standard output through the output console's "ERROR!!! :: " line.

struct ErrorFormRecord;

enum ErrorDialogButton : int {
    ErrorDialogButton_Abort = 3,
    ErrorDialogButton_Ignore = 4,
    ErrorDialogButton_Copy = 1063,
    ErrorDialogButton_Clear = 1064,
};

// Set by the "BreakOnError" debug command and never cleared: the dialog
// first breaks into an attached native debugger. Without a debugger the
// break is skipped, since it would end the process.
extern bool ErrorForm_BreakOnError;

// Shows `text` once and answers the button pressed, or -1 when no box could
// be shown or it was closed without a button.
using ErrorDialog_AskFn = int (*)(const char* text, bool offerIgnore);

// True when a box can be shown now: dialogs allowed, not headless, video
// running on a driver with a display.
bool ErrorDialog_CanShow();

// The dialog's answer to one button on `form`: 1 for Abort, 0 for Ignore,
// -1 while the dialog stays open (Copy, Clear, or Ignore on a fatal report,
// which offers no such button). Copy does nothing once the text is gone.
int ErrorForm_DialogProc(ErrorFormRecord* form, int button);

// The button loop over `ask` for `form`: answers 1 for Abort and 0 for
// Ignore. An answer that is not a button counts as a run without a box.
int ErrorDialog_Run(ErrorFormRecord* form, ErrorDialog_AskFn ask);

// The dialog for `ErrorForm`: 1 for Abort, 0 for Ignore.
int ErrorForm_Show();

// The out-of-memory box ("Fatal Memory Error" / "Out of Memory!"), shown
// only where `ErrorDialog_CanShow` allows a box.
void ErrorDialog_ShowFatalMemory(const char* text, const char* caption);

