#pragma once
// Unpack: the run-length code of Z80 snapshots. The four bytes ED ED n b stand for n copies
// of b (n = 0 stands for nothing); every other byte stands for itself. ED ED starts a run only
// while at least four input bytes remain, so a lone ED, or ED ED at the very end, is copied.
//
// Damaged input cannot reach past either buffer: decoding stops when the input ends or the
// output is full, and a run that would overflow the output is cut at its end. UnpackExact
// is the check a snapshot's memory must pass: the input decodes to exactly the output's
// size, with no run cut and no byte left over.

#include <cstddef>

#include "base/Types.h"

namespace xSnapshot
{
// Decodes `in` into `out`; returns the number of bytes written (at most out_size).
size_t Unpack(const byte* in, size_t in_size, byte* out, size_t out_size);
// Decodes all of `in` into `out`; true when that gave exactly out_size bytes. `written`,
// when given, receives how many bytes the input stands for (when that is more than
// out_size, only that it is more: decoding stops there).
bool UnpackExact(const byte* in, size_t in_size, byte* out, size_t out_size, size_t* written = nullptr);
} // namespace xSnapshot
