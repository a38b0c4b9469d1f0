#pragma once
// CSW images (version 1 header): a recording as run lengths of a square wave. The header
// gives the sample rate, the compression (only 1, run-length, exists in this version) and
// the initial polarity; each data byte b != 0 is a pulse of b samples, a 0 byte is followed
// by a 32-bit sample count for one long pulse. The whole recording is one block, followed
// by a 100 ms closing pulse.

#include "base/LoadError.h"
#include "tape/TapeImage.h"

namespace xTape
{
// Reads the recording into `tape` (a new image). False, with the reason in `why`, for a
// header that is short, a compression other than run-length or a sample rate of 0 or
// above 3500000 Hz.
bool ParseCsw(eTapeImage& tape, const void* data, size_t size, eLoadError* why);
} // namespace xTape
