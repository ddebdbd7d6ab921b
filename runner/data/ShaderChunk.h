#pragma once
// The SHDR chunk: one record per game shader, with the GLSL vertex and
// fragment sources at +16 and +20 (the file's string form: u32 length, the
// text, a zero byte; the offset points at the text). Every offset, count and
// text is checked against the image; damage ends the load.

struct WadChunk;

bool Shader_LoadChunk(const WadChunk& chunk);
