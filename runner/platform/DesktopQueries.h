#pragma once
// What scripts may ask of the desktop through SDL: the clipboard's text,
// the keyboard focus, the screen's density and the GL context behind the
// game window. Main thread only.

#include <string>

// Whether the clipboard offers text.
bool Desktop_ClipboardHasText();
// The clipboard's text (UTF-8), "" when there is none.
std::string Desktop_ClipboardText();
// Puts the text on the clipboard; an empty text empties it.
void Desktop_SetClipboardText(const char* text);
// Whether the game window has the keyboard focus.
bool Desktop_WindowHasFocus();
// Pixels per inch of the screen the window is on (the first screen without
// a window); 96 when unknown.
float Desktop_DpiX();
float Desktop_DpiY();
// The GL context current on this thread, or null.
void* Desktop_GLContext();
