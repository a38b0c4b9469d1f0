#pragma once
// TAP images: a bare sequence of blocks, each a 16-bit length and that many bytes (flag,
// data, checksum), written with the ROM's timings and a 1 s pause after each block.

#include "machine/LoadError.h"

#include "tape/PulseStream.h"

namespace xTape
{
// Appends the image's blocks to `tape` (which the caller has cleared). False, with the
// reason in `why`, when the blocks do not cover the file exactly; the complete blocks
// before the fault stay.
bool ParseTap(ePulseStream& tape, const void* data, size_t size, eLoadError* why);
} // namespace xTape
