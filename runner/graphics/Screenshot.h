#pragma once
// `--screenshot FILE`: the last drawn frame as a PNG file. The picture is
// the application surface as the views left it (the GUI layer is drawn
// over the window, not into it). The file is written beside its final
// name and renamed over it, so a failed write never leaves a partial
// image. Main thread only.

// False, with a line on the main console, when there is no application
// surface or the file cannot be written.
bool Graphics_SaveScreenshot(const char* path);
