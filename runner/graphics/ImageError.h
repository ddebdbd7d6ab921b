#pragma once
// The decoders' shared failure record (see Image_LastError).

[[gnu::format(printf, 1, 2)]] void Image_SetLastError(const char* format, ...);
