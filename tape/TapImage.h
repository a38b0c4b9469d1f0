#pragma once
// TAP images: a bare sequence of blocks, each a 16-bit length and that many bytes (flag,
// data, checksum), played with the ROM's timings and a 1 s pause after each block.

#include "base/LoadError.h"
#include "tape/TapeImage.h"

namespace xTape
{
// Reads the image's blocks into `tape` (a new image); every block is a record. False, with
// the reason in `why`, when the blocks do not cover the file exactly.
bool ParseTap(eTapeImage& tape, const void* data, size_t size, eLoadError* why);
} // namespace xTape
