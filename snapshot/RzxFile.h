#pragma once
// RZX input recordings ("RZX!", versions 0.12 and 0.13): a 10-byte header, then blocks of a
// byte id and a 32-bit length that counts the block's own 5 header bytes too. Read: the
// creator (0x10), the first snapshot (0x30: SNA, Z80 or SZX, raw or zlib-compressed) and
// the input recording blocks (0x80) after it up to the next snapshot, their frames raw or
// one zlib stream; security blocks (0x20, 0x21) and unknown ids are skipped by their
// length. A frame is the fetch count to its interrupt, the number of port reads and their
// values; a read count of FFFF repeats the frame before it, also one of an earlier block.
// Refused: a snapshot kept in another file, encrypted frames, a first frame that repeats.
// Written (the same file from a recording in memory): version 0.13, creator, a compressed
// snapshot, one compressed input block.
//
//   eRzx rzx;
//   ParseRzx(data, size, &rzx, &why);      // the snapshot is checked by whoever loads it
//   WriteRzx(rzx);

#include <cstddef>
#include <string>
#include <vector>

#include "base/LoadError.h"
#include "base/Types.h"

namespace xSnapshot
{
struct eRzxFrame
{
	word fetches = 0; // M1 fetches from the interrupt before the frame to its own
	word reads = 0;   // port reads, whose values are eRzx::values[first...]
	dword first = 0;
};

struct eRzx
{
	std::string creator;
	std::string snapshot_type; // the snapshot's extension in lower case: "sna", "z80", "szx"
	std::vector<byte> snapshot;
	std::vector<eRzxFrame> frames;
	std::vector<byte> values;

	const byte* Values(const eRzxFrame& f) const { return values.data() + f.first; }
};

bool ParseRzx(const byte* data, size_t size, eRzx* rzx, eLoadError* why);
std::vector<byte> WriteRzx(const eRzx& rzx);
} // namespace xSnapshot
