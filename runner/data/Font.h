#pragma once
// The fonts (the FONT chunk): glyph tables over texture-page images. Main
// thread only.

// Shut-down: every font is freed.
void Font_FreeAll();
