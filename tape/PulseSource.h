#pragma once
// ePulseSource: plays a stored tape (eTapeImage) into pulses, block after block, as the
// recorder needs them. It follows the tape's own flow: loops, jumps, calls and returns.
//
//   ePulseSource source(image, image.RecordBlock(k)); // from the start of a record
//   source.Fill(window, window.Size() + 65536);       // appends pulses up to that size
//   source.Done()                                     // the tape has ended
//
// A pulse is the time between two level changes; the recorder changes the level at the
// start of each pulse, the first one from high to low. Most blocks are written that way
// (an edge, then a time); blocks that set the level (TZX 0x19 symbols that keep or force
// it, 0x2B, PZX pulses that end with an edge and blocks that start at a given level) go
// through a small emitter that joins times of one level into one pulse, so the pulses
// still alternate exactly. The stop marker (ePulseLengths::STOP_MARKER) is put like a
// pulse where the tape stops itself.
//
// Bounds against hostile tapes: one playing gives at most MAX_PULSES pulses and at most
// MAX_TACTS of signal (a loop, a jump back or a block that would play for days), at most
// MAX_EMPTY pulses of no time in a row (time would stand still while the recorder takes
// them), and the source takes at most MAX_IDLE blocks or steps in a row without a pulse (a
// jump between two blocks that make none, symbols without pulses). Past a bound the tape ends there, as at its end, and
// CutShort() tells so.

#include <cstddef>
#include <cstdint>

#include "base/Types.h"
#include "tape/PulseStream.h"
#include "tape/TapeImage.h"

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

// Whether the tables and streams of a generalized data block (TZX 0x19) fit its fields and
// every symbol it plays is defined.
bool GeneralBlockValid(const byte* fields, size_t size);

class ePulseSource
{
public:
	static constexpr std::uint64_t MAX_PULSES = std::uint64_t(64) << 20; // hours of a real tape
	static constexpr std::uint64_t MAX_TACTS = std::uint64_t(3500000) * 3600 * 12; // 12 hours
	static constexpr int MAX_IDLE = 1 << 22;
	static constexpr int MAX_EMPTY = 1 << 16;
	static constexpr dword TACTS_PER_MS = 3500;
	static constexpr dword CLOSING_PULSE = 350000; // 100 ms
	static constexpr dword LONGEST = 0xFFFFFFFE;   // one short of the stop marker
	static constexpr dword STOP_MARKER = 0xFFFFFFFF;

	// `machine_48k`: the tape plays on a 48K machine, where the stops meant for one only
	// (TZX 0x2A, PZX STOP with flag 1) stop it.
	ePulseSource(const eTapeImage& image, size_t first_block, bool machine_48k = false);

	// Appends pulses (and a mark at every block entered) until `out` holds `until` entries
	// or the tape ends.
	void Fill(ePulseStream& out, size_t until);
	bool Done() const { return done; }
	bool CutShort() const { return cut_short; }

private:
	enum eDataStage
	{
		DATA_PILOT, // the pilot tone, then the first sync pulse
		DATA_SYNC2,
		DATA_BITS,
		DATA_PAUSE,
	};
	// What the block being played is doing; the fields used depend on its kind.
	struct ePlay
	{
		int stage = 0;
		std::uint64_t left = 0; // pulses, symbols or bits left in this stage
		size_t pos = 0;			// reading position in the block's fields
		size_t end = 0;
		dword value = 0; // a length, a rate, a symbol's position
		dword extra = 0;
		std::uint64_t time = 0; // running time of a recording, in samples or T-states
	};

	// Enters block `b`: acts on the flow blocks, prepares the others; false when the block
	// has nothing to play.
	bool Enter(size_t b);
	// Plays the next piece of the block; false when it has ended.
	bool Step();
	bool StartData(size_t data_at);
	bool StepData();
	bool StepDirect();
	bool StepRecording(bool csw_file);
	bool StepGeneral();
	bool StepPzxPulses();
	bool StepPzxData();
	// Plays one symbol of a generalized data block: its definition at `def`, `max` pulses.
	void Symbol(size_t def, int max);
	void Finish();
	// Flow: a jump by `offset` blocks from block `from` (false when it leads nowhere), and
	// the next sequence of the call being followed.
	bool Jump(size_t from, int offset);
	void NextCall();

	// The level emitter.
	void Toggle(dword length) { Segment(!basis, length); }
	void Hold(dword length)
	{
		if(length)
			Segment(basis, length);
	}
	void SetLevel(bool high) { basis = high; }
	void Segment(bool high, dword length)
	{
		basis = high;
		if(pending_valid && high == pending_high)
		{
			pending = Clamp(std::uint64_t(pending) + length);
			return;
		}
		if(pending_valid)
			Output(pending);
		else if(first && high)
			Output(0); // the recorder's first pulse is low: a tape that starts high begins with an empty one
		pending_high = high;
		pending = length;
		pending_valid = true;
	}
	void Flush();
	void Stop();
	void Output(dword length)
	{
		if(done)
			return;
		empty = length ? 0 : empty + 1;
		if(pulses >= MAX_PULSES || tacts >= MAX_TACTS || empty > MAX_EMPTY)
		{
			cut_short = done = true;
			return;
		}
		Put(length);
		++pulses;
		if(length != STOP_MARKER)
			tacts += length;
		last = length;
		first = false;
		any_output = true;
		idle = 0;
	}
	void Put(dword length) { out->Put(length); }
	// Whether the stream being filled wants more pulses.
	bool Wanted() const { return !done && out->Size() < until; }
	static dword Clamp(std::uint64_t tacts) { return tacts > LONGEST ? LONGEST : dword(tacts); }

	const eTapeImage& image;
	const bool machine_48k;
	const eTapeBlock* block = nullptr;
	const byte* fields = nullptr;
	ePulseStream* out = nullptr;
	size_t until = 0; // the size the stream is being filled to
	size_t current = 0; // the block being played
	size_t next = 0;	// the block after it
	bool playing = false;
	ePlay play;
	eDataBlock timing = {};

	// Flow: one loop and one call sequence at a time, as the format allows.
	size_t loop_block = 0;
	dword loop_left = 0;
	size_t call_block = 0;
	dword call_entry = 0, call_count = 0;

	// Emitter: the pulse being built (not yet output) and the level the next edge leaves.
	bool basis = true; // the level before the first edge is high
	bool pending_high = false;
	bool pending_valid = false;
	bool first = true;
	dword pending = 0;
	dword last = 0;
	bool any_output = false;

	std::uint64_t pulses = 0;
	std::uint64_t tacts = 0;
	int idle = 0;
	int empty = 0; // pulses of no time in a row
	bool done = false;
	bool cut_short = false;
};
} // namespace xTape
