#pragma once
// PZX images (version 1): a sequence of blocks, each a 4-letter tag, a 32-bit size and that
// many bytes. The first block, PZXT, holds the version (major 1) and the title; PULS holds
// pulses, DATA bits as pulse sequences, PAUS a pause at a level, BRWS a name for a point of
// the tape and STOP a point where the tape stops. Blocks of other tags are stepped over.
// Every pulse ends with an edge; PULS starts low, DATA and PAUS at the level they give.

#include "base/LoadError.h"
#include "tape/TapeImage.h"

namespace xTape
{
// Reads the image's blocks into `tape` (a new image). False, with the reason in `why`, for
// a file that does not start with a PZXT block of version 1, a block cut off by the end of
// the file, or a block whose fields do not fit its size.
bool ParsePzx(eTapeImage& tape, const void* data, size_t size, eLoadError* why);
} // namespace xTape
