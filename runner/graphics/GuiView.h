#pragma once
// The GUI layer's view: the GUI events draw through it over the
// application surface, in window pixels or scaled to the GUI size the game
// set (`display_set_gui_size`, `display_set_gui_maximise`). Main thread
// only.

#include <cstdint>

struct GraphicsRect;

struct GUIState {
    int32_t width = -1, height = -1;  // -1: none
    bool maximise = false;
    float xscale = 1.0f, yscale = 1.0f;
    double xoffset = 2147483648.0, yoffset = 2147483648.0;  // 2147483648: none
    bool inGUI = false;
    float inverseView[16] = {};  // for mapping device positions to the GUI
};
extern GUIState GUI;
void Graphics_SetDefaultGUIView();
// The GUI size settings back to their start values (no size, no maximise,
// scales 1, no offsets), as before a data file's rooms are loaded.
void Graphics_ResetGUISize();
void Graphics_SetGUIView();

// Makes a rectangle of whole room units the current view bounds as it
// stands (without the widening a view rectangle gets).
void View_SetBounds(const GraphicsRect& view);
