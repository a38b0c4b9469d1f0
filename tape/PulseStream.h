#pragma once
// ePulseStream: the stretch of a tape's pulses that the recorder plays from, produced ahead
// of the playing position by ePulseSource. Each pulse (the time between two level changes)
// is one byte, an index into the table of distinct lengths (ePulseLengths), so the
// recorder's hot path is one table lookup per edge and fast loading can decode a block
// ahead by walking the bytes. Marks tell which of the tape's blocks (records) each stretch
// was played from, so a stop can remember where it happened; a mark is made only where the
// block changes, so a loop inside one block adds none.
//
// The stream only grows at its end and forgets what has been played from its front (Drop),
// so it holds the pulses near the playing position, never the whole tape. When the table
// of lengths is full (a recording with more than 256 distinct lengths), Drop rebuilds it
// from the pulses that remain, so the approximation of Index only ever spans one stretch.

#include <cstddef>
#include <utility>
#include <vector>

#include "base/Types.h"
#include "tape/PulseLengths.h"

namespace xTape
{
class ePulseStream
{
public:
	static constexpr dword STOP_MARKER = ePulseLengths::STOP_MARKER;

	// Forgets every pulse and mark and empties the length table.
	void Clear();

	size_t Size() const { return pulses.size(); }
	const byte* Data() const { return pulses.data(); }
	size_t Capacity() const { return pulses.capacity(); }
	dword Length(byte entry) const { return lengths.Length(entry); }
	// The length of pulse `i` of the stream.
	dword PulseAt(size_t i) const { return lengths.Length(pulses[i]); }
	const ePulseLengths& Lengths() const { return lengths; }

	void Put(dword length)
	{
		// Tapes repeat a few lengths: the last two looked up answer most pulses.
		if(!recent[0].Is(length))
		{
			std::swap(recent[0], recent[1]);
			if(!recent[0].Is(length))
				recent[0] = {length, lengths.Index(length), true};
		}
		pulses.push_back(recent[0].index);
	}
	// The pulses from entry `at` on come from block `record` (-1: before the first block).
	void Mark(size_t at, int record);
	// The block that entry `pos` came from (0 before the first block).
	int RecordAt(size_t pos) const;
	// How many block changes (up to `most`) lie behind entry `pos`, and where the first one
	// does (Size() when there is none).
	int ChangesAfter(size_t pos, int most, size_t* first) const;
	// Forgets the first `count` entries; the others move to the front.
	void Drop(size_t count);

	struct eMark
	{
		dword at;
		int record;
	};
	const std::vector<eMark>& Marks() const { return marks; }

private:
	// Re-enters the lengths of the remaining pulses into an empty table.
	void RebuildLengths();

	struct eRecent
	{
		dword length;
		byte index;
		bool valid;
		bool Is(dword l) const { return valid && length == l; }
	};
	// Forgets the lengths looked up last (the table changed).
	void ForgetRecent() { recent[0] = recent[1] = {}; }

	ePulseLengths lengths;
	eRecent recent[2] = {};
	std::vector<byte> pulses;
	std::vector<eMark> marks;
};
} // namespace xTape
