#include "runner/data/TextureLog.h"

// Answers for the texture built-ins, still to be built: the texture log stays off.
void Texture_LogUnpacked(const GraphicsTexture*) {}

// Answers for the texture built-ins, still to be built: the texture log stays off.
void Texture_LogFlushed(const GraphicsTexture*) {}
