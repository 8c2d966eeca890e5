#pragma once

// The checksums of a DWG file: the 16-bit CRC of the R13-R2000 sections and objects, the
// CRC-32 of the 2004 file header, the Adler-like sum of the 2004 pages, the CRC-64 of 2007.

#include <cstddef>
#include <cstdint>

namespace cad::dwg {

uint16_t crc16(const uint8_t* data, size_t size, uint16_t seed);
uint32_t crc32(const uint8_t* data, size_t size, uint32_t seed);
uint32_t pageChecksum(uint32_t seed, const uint8_t* data, size_t size);

}  // namespace cad::dwg
