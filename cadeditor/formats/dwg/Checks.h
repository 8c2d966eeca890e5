#pragma once

// The checksums of a DWG file: the 16-bit CRC of the R13-R2000 sections and objects, the
// CRC-32 of the 2004 file header, the Adler-like sum of the 2004 pages, the Reed-Solomon codes of
// 2007.

#include <cstddef>
#include <cstdint>

namespace cad::dwg {

uint16_t crc16(const uint8_t* data, size_t size, uint16_t seed);
uint32_t crc32(const uint8_t* data, size_t size, uint32_t seed);
uint32_t pageChecksum(uint32_t seed, const uint8_t* data, size_t size);

// The Reed-Solomon codes of 2007 files: blocks of 255 bytes, data first and parity after,
// byte i the coefficient of x^i, over GF(256) with the field's polynomial (0x169 for the
// file header and the system pages, 0x11D for the data pages) and the roots a^1 .. a^parity.
// True when every syndrome of the block is zero.
bool reedSolomonValid(const uint8_t* block, int parity, unsigned polynomial);

}  // namespace cad::dwg
