#pragma once
// CSW images: a recording as run lengths of a square wave. Each data byte b != 0 is a
// pulse of b samples, a 0 byte is followed by a 32-bit sample count for one long pulse;
// the level starts as the header's polarity and every pulse ends with an edge. The major
// version byte (offset 0x17) chooses the header:
//   - version 1: the sample rate as a 16-bit word at 0x19, the compression at 0x1B (only 1,
//     run-length), the polarity in bit 0 of 0x1C, the data from 0x20;
//   - version 2: the rate as a 32-bit word at 0x19, the pulse count at 0x1D, the
//     compression at 0x21 (1 run-length, 2 Z-RLE: the same deflated), the polarity in bit 0
//     of 0x22, the length of a header extension at 0x23, the encoding program's name at
//     0x24 (16 bytes), the extension, then the data.
// A version 2 recording plays as a TZX recording block does: on an exact time line of its
// sample rate, a Z-RLE one inflated within the tape's budget (ZRle.h). A pulse count of 0
// is taken as unknown (the data is then bounded by that budget alone). The whole recording
// is one record, followed by a 100 ms closing pulse.

#include "base/LoadError.h"
#include "tape/TapeImage.h"

namespace xTape
{
// Reads the recording into `tape` (a new image). False, with the reason in `why`, for a
// header that is short, a compression the version does not have, a sample rate of 0 or
// above 3500000 Hz, or Z-RLE data that does not inflate.
bool ParseCsw(eTapeImage& tape, const void* data, size_t size, eLoadError* why);
} // namespace xTape
