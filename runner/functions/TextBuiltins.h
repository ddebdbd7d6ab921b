#pragma once
// The text built-ins of the graphics group.

// `draw_set_font` .. `draw_get_valign`: the text state's rows, which sit
// among the draw-state rows.
void Text_RegisterStateBuiltins();
// `draw_text` and its forms, then `string_width` / `string_height` and
// their `_ext` forms.
void Text_RegisterBuiltins();
