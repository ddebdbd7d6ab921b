#pragma once
// The texture and UV built-ins: the texture references of sprite frames,
// backgrounds and fonts, where their pictures lie on their pages, and the
// texture switches (interpolation, repeat, global scale).

struct RValue;
class CInstance;

void TextureUV_RegisterBuiltins();

// `background_get_uvs` and `background_get_texture`, which the tileset
// names share.
void TextureUV_BackgroundGetUvs(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void TextureUV_BackgroundGetTexture(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
