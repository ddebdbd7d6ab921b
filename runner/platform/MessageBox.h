#pragma once
// A top-most message box with one OK button, captioned with the window's
// caption, for messages that stop the game until they are read. Where no
// box can be shown (headless, no display, dialogs off) the text goes to the
// main console instead, and nothing blocks.

void ShowMessageBox(const char* text);
