#pragma once
// Table-driven CRC-32 (reflected, polynomial 0xEDB88320) used to checksum
// data-structure texts and network data.
//
// The register is returned without the final complement, so every result is
// the bitwise complement of the usual CRC-32 of the same bytes. Stored texts
// and peers compare against values made this way: do not "fix" it.

#include <cstddef>
#include <cstdint>

// Fills the table; start-up calls it once. The checksum functions build the
// table themselves if it is still missing, so no result ever comes from an
// empty table; any thread may be the first.
void CRC32_BuildTable();

uint32_t CRC32_Buffer(const void* data, size_t length);

// The checksum of a zero-terminated text's bytes; null gives 0xFFFFFFFF,
// the checksum of no bytes.
uint32_t CRC32_String(const char* text);
