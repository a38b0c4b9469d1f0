#pragma once
// Z80 snapshots, versions 1, 2 and 3. A 30-byte header holds the registers; a non-zero PC
// there means version 1: a 48K machine whose 49152 bytes of 4000-FFFF follow, run-length
// coded (Unpack) when bit 5 of the flags byte is set. PC = 0 means version 2 or 3: an
// additional header follows (its length first, then PC, the hardware mode and the port 7FFD
// value), then blocks of {data length, page number, data}, each one RAM page of 16384 bytes,
// coded unless the length is 0xFFFF. A hardware mode below 3 is a 48K machine, whose pages
// are numbered 4 (RAM 2), 5 (RAM 0) and 8 (RAM 5); on a 128K machine 3 to 10 are RAM 0 to 7.
//
// The parser reads nothing beyond the given bytes and refuses, before anything changes, a
// header or a block that runs past the end, a short uncoded image, an unknown page, and
// coded memory that does not stand for exactly its size: a compressed version 1 image ends
// with 00 ED ED 00 and gives 49152 bytes, every coded page 16384.

#include <cstddef>

#include "base/LoadError.h"
#include "snapshot/State.h"

namespace xSnapshot
{
bool ParseZ80(const byte* data, size_t size, eState* state, eLoadError* why);
} // namespace xSnapshot
