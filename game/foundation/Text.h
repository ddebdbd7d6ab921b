#pragma once
// The game's texts: the language table of the text manager and the choice
// of fonts by locale. Every text the game shows is looked up by key in the
// table of the current language, which `load_text` fills from that
// language's text file ("<locale code>.txt", one "key=text" a line).

#include "runner/core/CodeLink.h"

// (locale code) Empties the text table of every text manager and fills it
// from the locale's text file; a file that cannot be opened leaves the
// table empty.
RValue& kwl_Script_load_text(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (key) The key's text in the table; "UNDEFINED" for a key the table lacks;
// the empty string without a text manager.
RValue& kwl_Script_get_text(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// () The code of the text manager's current locale.
RValue& kwl_Script_get_locale(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (locale code, font) Selects the draw font for the locale: the given font
// for English, a font of their own for Russian, Chinese, Japanese and
// Korean, one shared font for the other languages.
RValue& kwl_Script_set_font(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// () 1 when the current locale writes in the Latin alphabet with accents
// (French, Italian, German, Spanish, Brazilian Portuguese, Turkish), else 0.
RValue& kwl_Script_is_latin_based(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
