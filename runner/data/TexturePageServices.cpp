/*
 * Starts with every entry null, which the reset restores.
 */
#include "runner/data/TexturePageServices.h"

TextureServiceTable TextureServices = {};

void TextureServices_Reset()
{
    TextureServices = TextureServiceTable{};
}
