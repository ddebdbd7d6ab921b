#pragma once
// The resource-replacement and window actions: a sprite, sound or
// background replaced from a file on disk with its current settings kept,
// the cursor sprite and system cursor, opening a web page, and the video
// action, which sets the splash screen choice and shows nothing on the
// desktop. Main thread only.

// Appends the rows in registration order.
void ActionResourceBuiltins_Register();
