#pragma once
// ePulseStream: a tape as the image parsers build it and the recorder plays it. Each pulse
// (the time between two level changes) is one byte, an index into the table of distinct
// lengths (ePulseLengths); block records mark where the recorder may start playing (their
// starts never decrease; several may share one). `group_open` tells the TZX parser whether
// the pulses that follow belong to the record made last.
//
// Building: AddBlock, then the block's pulses through Add, AddRun, AppendDataBlock or
// Repeat. Every operation that adds pulses first checks the whole count against
// MAX_PULSES and adds nothing (returning false) when the stream would outgrow it, so that
// a hostile image (a huge loop, a recording of endless pulses) fails to open instead of
// exhausting memory. The bound is far above any real tape: a standard-speed tape holds
// about 3000 pulses a second, so 64 Mi pulses are some six hours of signal.
//
// The stream's capacity is always a multiple of 16384 entries and at least doubles when it
// grows, so parsing stays linear however large the image is.

#include <cstddef>
#include <vector>

#include "machine/Types.h"
#include "tape/PulseLengths.h"

namespace xTape
{
// How one block of bytes is written as pulses: a pilot tone, two sync pulses, two pulses a
// bit from the most significant bit down, and an optional pause pulse.
struct eDataBlock
{
	static constexpr int NO_PILOT = -1; // no pilot tone and no sync pulses

	dword pilot, sync1, sync2, zero, one;
	int pilot_count;
	dword pause_ms;
	int last_bits; // bits used in the last byte, from the top; 8 or more uses all

	// The ROM's timings; a block whose first byte is below 4 is a header with a longer pilot.
	static eDataBlock Standard(byte first, dword pause_ms);
};

class ePulseStream
{
public:
	static constexpr size_t MAX_PULSES = size_t(64) << 20;
	static constexpr size_t GROWTH = 16384;
	static constexpr dword TACTS_PER_MS = 3500;
	static constexpr dword CLOSING_PULSE = 350000; // 100 ms at the end of TZX and CSW tapes
	static constexpr dword STOP_MARKER = ePulseLengths::STOP_MARKER;

	// Frees the stream and the block list and empties the length table.
	void Clear();

	size_t Size() const { return pulses.size(); }
	const byte* Data() const { return pulses.data(); }
	size_t Capacity() const { return pulses.capacity(); }
	dword Length(byte entry) const { return lengths.Length(entry); }
	// The length of pulse `i` of the stream.
	dword PulseAt(size_t i) const { return lengths.Length(pulses[i]); }
	const ePulseLengths& Lengths() const { return lengths; }
	int BlockCount() const { return int(blocks.size()); }
	dword BlockStart(int i) const { return blocks[size_t(i)]; }
	// The index of the last block record that starts at or before `pos` (0 when none does).
	int BlockAt(size_t pos) const;

	void AddBlock()
	{
		blocks.push_back(dword(pulses.size()));
		group_open = false;
	}
	// Takes back the pulses and records of a block that could not be added after all.
	void Rollback(size_t size, int block_count)
	{
		pulses.resize(size);
		blocks.resize(size_t(block_count));
	}
	void OpenGroup() { group_open = true; }
	bool GroupOpen() const { return group_open; }

	// Make room for `count` more pulses; false when the stream would pass MAX_PULSES.
	bool Reserve(size_t count);
	bool Add(dword length) { return AddRun(length, 1); }
	bool AddRun(dword length, size_t count);
	bool AppendDataBlock(const eDataBlock& block, const byte* data, size_t count);
	// Appends the pulses from `from` to the end `times` more times.
	bool Repeat(size_t from, size_t times);
	// Adds one pulse that is already known to fit (after Reserve).
	void Put(dword length) { pulses.push_back(lengths.Index(length)); }

private:
	ePulseLengths lengths;
	std::vector<byte> pulses;
	std::vector<dword> blocks;
	bool group_open = false;
};
} // namespace xTape
