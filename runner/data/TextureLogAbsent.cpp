#include "runner/data/TextureLog.h"

// Answers for the texture built-ins, whose Parts come later: the texture log stays off.
void Texture_LogUnpacked(const GraphicsTexture*) {}

// Answers for the texture built-ins, whose Parts come later: the texture log stays off.
void Texture_LogFlushed(const GraphicsTexture*) {}
