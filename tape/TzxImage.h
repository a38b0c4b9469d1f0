#pragma once
// TZX images: a sequence of blocks, each an ID byte and its fields. The signature is not
// checked: its first letter 'Z' (0x5A) reads as a glue block of 9 bytes, which skips the
// rest of the header. Data blocks (0x10, 0x11, 0x14), tones (0x12), pulse sequences
// (0x13), direct recordings (0x15), pauses and stops (0x20) and loops (0x24/0x25) make
// pulses; the rest only mark positions or carry information. A tape whose last pulse is
// shorter than 100 ms gets a 100 ms closing pulse.

#include "machine/LoadError.h"

#include "tape/PulseStream.h"

namespace xTape
{
// Appends the image's blocks to `tape` (which the caller has cleared). False, with the
// reason in `why`, at an unknown block ID, a block cut off by the end of the file, or a
// block that would take the stream past its bound; the blocks before it stay.
bool ParseTzx(ePulseStream& tape, const void* data, size_t size, eLoadError* why);
} // namespace xTape
