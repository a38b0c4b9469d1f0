#pragma once
// TZX images: a header, then a sequence of blocks, each an ID byte and its fields. The
// header ("ZXTape!", 0x1A, major and minor version) must be there with major version 1; its
// first letter 'Z' (0x5A) then reads as a glue block of 9 bytes, which skips the rest of it. Data blocks (0x10, 0x11, 0x14), tones (0x12), pulse sequences
// (0x13), direct and CSW recordings (0x15, 0x18), generalized data (0x19) and pauses and
// stops (0x20) make pulses; loops, jumps, calls and returns (0x23-0x27) steer the playing;
// 0x2B sets the signal level; the rest only mark positions or carry information. A block
// of an unknown ID from 0x28 on is stepped over by the 32-bit length that every such block
// carries after its ID; an unknown ID below 0x28 has no known length and refuses the file.
// A tape whose last pulse is shorter than 100 ms gets a 100 ms closing pulse.

#include "base/LoadError.h"
#include "tape/TapeImage.h"

namespace xTape
{
// Reads the image's blocks into `tape` (a new image). False, with the reason in `why`, for
// a missing signature or another major version, at an unknown block ID below 0x28, a block cut off by the end of the file or a block whose
// fields do not hold together.
bool ParseTzx(eTapeImage& tape, const void* data, size_t size, eLoadError* why);
} // namespace xTape
