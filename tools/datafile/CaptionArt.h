// Words over placeholder art: a caption is drawn from a font file with
// FreeType at the largest size that fits its box, centred on its ink, with
// an optional one-pixel outline, so that a generated button or logo says
// what it is.
#pragma once

#include <string>

#include "tools/datafile/PlaceholderArt.h"

namespace datafile {

struct CaptionDesc;

// Draws text (lines split at '\n', UTF-8) over the image. Throws
// std::invalid_argument when the box lies outside the image or the text
// cannot be made to fit, and CFontRasterError when the font fails.
void CaptionArt_Draw(const CaptionDesc& caption, const std::string& text, ArtImage& image);

}  // namespace datafile
