#pragma once
// The display_* built-ins (monitor queries, display modes, frame timing
// settings), window_get_visible_rects, the pixel reads draw_getpixel and
// draw_getpixel_ext, and screen_save / screen_save_part. The desktop size
// and display_reset are registered with the window built-ins.

void Display_RegisterBuiltins();
