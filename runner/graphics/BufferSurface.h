#pragma once
// Copies between a surface's pixels and a buffer (buffer_get_surface and
// buffer_set_surface).

#include <cstdint>

class IBuffer;

// Copies the surface's pixels into the buffer at the offset, each row
// followed by `rowGap` bytes, and back. Nothing for a missing surface or a
// request that does not fit inside the buffer.
void Buffer_GetSurface(IBuffer* buffer, int32_t surface, int32_t mode, int64_t offset, int64_t rowGap);
void Buffer_SetSurface(IBuffer* buffer, int32_t surface, int64_t offset, int64_t rowGap);
