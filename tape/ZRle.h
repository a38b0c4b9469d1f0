#pragma once
// Z-RLE: the run-length pulse data of a CSW recording (CSW 2 files, TZX block 0x18)
// deflated as one zlib stream. InflateRecording inflates it into the tape's own store of
// inflated fields, after `head` (fields kept in front of the data), within one budget for
// all recordings of the tape together: a file of small blocks that each inflate far can
// never cost more memory than MAX_INFLATED, however many there are.
//
//   dword at, size;
//   if(!xTape::InflateRecording(tape, head, data, data_size, pulses, &at, &size, why)) ...

#include <cstdint>
#include <vector>

#include "base/LoadError.h"
#include "tape/TapeImage.h"

namespace xTape
{
// Inflated recordings of one tape together: far beyond any real one.
constexpr size_t MAX_INFLATED = size_t(64) << 20;

// Inflates `size` bytes of Z-RLE data that hold `pulses` pulses (each takes at most 5 bytes
// of run-length data) behind `head` into the tape; the offset and size of head and data
// together in `at` and `stored`. False, with the reason, when the data does not inflate
// completely within its pulses' bound and the tape's remaining budget.
bool InflateRecording(eTapeImage& tape, const std::vector<byte>& head, const byte* data, size_t size, dword pulses,
	dword* at, dword* stored, eLoadError* why);
} // namespace xTape
