#include "tape/RomTrap.h"

#include <algorithm>
#include <cstdint>

#include "board/Devices.h"
#include "board/Memory.h"
#include "tape/Tape.h"
#include "z80/Flags.h"
#include "z80/Z80.h"

namespace
{
using xZ80::eZ80;

// LD-BYTES of the 48K BASIC ROM: where its final checksum test starts, and its RET.
// Before LD-LEADER the ROM waits up to a second, then counts 256 pairs of pilot pulses: a
// block whose pilot ends sooner is not one the ROM would take.
constexpr std::uint64_t ROM_WAIT = 3500000;
constexpr int LEADER_PAIRS = 256;
constexpr word LD_BYTES_CHECK = 0x05DF;
constexpr word LD_BYTES_RET = 0x05E2;
// The return addresses of the ROM's last calls while it reads a block: LD-8-BITS calls
// LD-EDGE-2, which calls LD-EDGE-1.
constexpr word AFTER_LD_EDGE_2 = 0x05CD;
constexpr word AFTER_LD_EDGE_1 = 0x05E6;
constexpr dword SYNC_BELOW = 771; // a shorter pulse ends the pilot tone
constexpr dword ONE_FROM = 1241;  // a bit whose first pulse is this long or longer is a 1
constexpr word PORT_SPACE_ROW = 0x7FFE; // the half row whose bit 0 (SPACE) is BREAK

// Decodes bits from the pulse stream, ahead of the tape's own position.
class eBlockReader
{
public:
	explicit eBlockReader(const eTape& tape) : stream(tape.Stream()), pos(tape.PlayPos()), end(tape.PlayEnd()) {}

	const byte* Pos() const { return pos; }
	// The length of all pulses taken.
	std::uint64_t Elapsed() const { return elapsed; }
	// Passes `n` pulses; false when the tape ends or stops first.
	bool Pass(std::uint64_t n)
	{
		dword length;
		for(; n; --n)
		{
			if(!Take(&length))
				return false;
		}
		return true;
	}
	// Passes the pilot tone up to the first sync pulse; false when the tape ends or stops first.
	bool FindSync()
	{
		for(dword length; Take(&length);)
		{
			if(length < SYNC_BELOW)
				return true;
		}
		return false;
	}
	// Passes the second sync pulse.
	bool SkipPulse()
	{
		dword length;
		return Take(&length);
	}
	// One byte, most significant bit first, two pulses a bit; false when the tape ends or
	// stops inside it.
	bool Byte(byte* value)
	{
		byte v = 0;
		for(int bit = 0; bit < 8; ++bit)
		{
			dword first, second;
			if(!Take(&first) || !Take(&second))
				return false;
			v = byte(v << 1 | (first >= ONE_FROM ? 1 : 0));
		}
		*value = v;
		return true;
	}

private:
	// The next pulse; false at the end of the stream or at a stop marker (then passed).
	bool Take(dword* length)
	{
		if(pos >= end)
			return false;
		*length = stream.Length(*pos++);
		if(*length == xTape::ePulseStream::STOP_MARKER)
			return false;
		elapsed += *length;
		return true;
	}

	const xTape::ePulseStream& stream;
	const byte* pos;
	const byte* end;
	std::uint64_t elapsed = 0;
};

// The tape ran out (or met a stop marker) where the trap was reading.
void StopAt(eTape* tape, const eBlockReader& reader)
{
	tape->Skip(reader.Pos());
	tape->Stop();
}

// C as LD-BYTES leaves it. The ROM keeps the level it last saw in bit 5 of C and
// complements C at every edge, so C is either what it was at the trap or its complement,
// whichever has the level of the pulse after the block in bit 5; after the sync it is
// XORed with 3 (the border colours), and reading the flag byte clears bit 7.
byte LoaderC(byte c, bool level_after_block)
{
	if(bool(c & 0x20) != level_after_block)
		c = byte(~c);
	return byte((c ^ 0x03) & 0x7F);
}

void FailTrap(eZ80* cpu, eTape* tape, const eBlockReader& reader)
{
	StopAt(tape, reader);
	cpu->pc = LD_BYTES_RET;
}

// The length of a block's pulses behind its first sync pulse, as far as the trap passes:
// computed for the block last asked about and kept, since LD-LEADER asks again every two
// pilot pulses and a block may hold a million pulses. The pulses of the flag byte check that
// the stream still holds the same block there.
class eBlockLengths
{
public:
	// False when the tape ends or stops inside the block.
	bool Get(const eTape& tape, eBlockReader after_sync, std::uint64_t pulses, std::uint64_t* length)
	{
		const byte* at = after_sync.Pos();
		if(!Same(tape, at, pulses))
		{
			const std::uint64_t before = after_sync.Elapsed();
			if(!after_sync.Pass(pulses))
				return false;
			key = {&tape, at, pulses};
			std::copy(at, at + FINGERPRINT, fingerprint);
			value = after_sync.Elapsed() - before;
		}
		*length = value;
		return true;
	}

private:
	static constexpr int FINGERPRINT = 17; // the second sync pulse and the flag byte
	struct eKey
	{
		const eTape* tape = nullptr;
		const byte* at = nullptr;
		std::uint64_t pulses = 0;
	};
	bool Same(const eTape& tape, const byte* at, std::uint64_t pulses) const
	{
		return key.tape == &tape && key.at == at && key.pulses == pulses && at + pulses <= tape.PlayEnd() &&
			   std::equal(fingerprint, fingerprint + FINGERPRINT, at);
	}

	eKey key;
	byte fingerprint[FINGERPRINT] = {};
	std::uint64_t value = 0;
};
eBlockLengths block_lengths;

// How many pulses of the pilot the ROM must read on (at tape speed; the processor waits
// for them) before the block can be taken with the tape's timing against the frame kept as
// on a real tape, to within a pilot pulse; NOT_IN_THIS_FRAME when that moment is not before
// the frame end.
//
// The trap takes no time, so the tape plays on earlier than it would by the length of the
// pulses it passes; by a whole number of frames that changes nothing the program can see,
// otherwise the interrupt comes elsewhere in the tape's signal, and a loader that enables
// interrupts between closely spaced blocks (47loader's countdown) then misses a block.
// Each pilot pulse that passes first shortens what is passed by its length, so such a
// moment comes within a frame of pilot tone; the ROM comes back to the trap at LD-LEADER
// once every two pilot pulses, and a pilot too short for any of this is read by the ROM.
constexpr int NOT_IN_THIS_FRAME = -1;
constexpr int ROM_AFTER_TRAP = 200; // T-states the ROM runs after the trap before it reads the tape again

int PulsesToFramePhase(const eZ80* cpu, const eTape& tape, std::uint64_t bytes)
{
	eBlockReader reader(tape);
	if(!reader.FindSync())
		return 0; // the tape ends before the block: the trap stops it
	const std::uint64_t pilot = reader.Elapsed();
	const std::uint64_t pilot_pulses = std::uint64_t(reader.Pos() - tape.PlayPos());
	const int pairs = cpu->pc == LD_LEADER ? (LEADER_PAIRS - cpu->h) % LEADER_PAIRS : LEADER_PAIRS;
	if((cpu->pc != LD_LEADER && pilot < ROM_WAIT + pilot / pilot_pulses * 2 * LEADER_PAIRS) ||
		pilot_pulses < std::uint64_t(2 * (pairs ? pairs : LEADER_PAIRS) + 2))
		return NOT_IN_THIS_FRAME; // the ROM finds out for itself whether this is a block
	// The second sync pulse and 16 pulses for each byte: flag, data, checksum.
	const std::uint64_t pulses = 1 + 16 * (bytes + 1);
	std::uint64_t rest;
	if(!block_lengths.Get(tape, eBlockReader(reader), pulses, &rest))
		return 0;
	const std::uint64_t frame = std::uint64_t(cpu->frame_length);
	const xTape::ePulseStream& stream = tape.Stream();
	const std::uint64_t window = std::min<std::uint64_t>(2 * stream.Length(*tape.PlayPos()), frame);
	std::uint64_t shift = pilot + rest, waited = 0;
	const byte* pos = tape.PlayPos();
	for(int k = 0; pos + 1 < reader.Pos(); ++k, ++pos)
	{
		if((shift + window / 2) % frame < window)
			return k;
		shift -= stream.Length(*pos);
		waited += stream.Length(*pos);
		if(cpu->t + std::int64_t(waited) + ROM_AFTER_TRAP >= cpu->frame_length)
			break;
	}
	return NOT_IN_THIS_FRAME;
}

// Lets `n` pulses of the pilot pass while the processor waits, as the ROM reading them
// would; false when the frame end comes first, or when the pulse playing now is not one of
// the pilot (the pause before it): how long it still plays is not known here.
bool WaitPulses(eZ80* cpu, eTape* tape, int n)
{
	const xTape::ePulseStream& stream = tape->Stream();
	if(tape->PlayPos() == stream.Data() || stream.Length(tape->PlayPos()[-1]) > 2 * stream.Length(*tape->PlayPos()))
		return false;
	for(int k = 0; k < n; ++k)
	{
		cpu->t += int(tape->Stream().Length(*tape->PlayPos()));
		if(cpu->t + ROM_AFTER_TRAP >= cpu->frame_length)
			return false;
		tape->SignalAt(cpu->t);
	}
	return true;
}

// Decodes the block at IX; false when the tape stopped inside it (then the ROM returns
// with a loading error).
bool ReadBlock(eZ80* cpu, eBlockReader& reader, byte* parity)
{
	do
	{
		if(!reader.Byte(&cpu->l))
			return false;
		*parity ^= cpu->l;
		cpu->Write(cpu->ix++, cpu->l);
	} while(--cpu->de);
	return reader.Byte(&cpu->l);
}

} // namespace

void RomTrap(eZ80* cpu, eTape* tape)
{
	using namespace xZ80;
	const bool load = cpu->alt_af & CF;
	const byte wanted_flag = byte(cpu->alt_af >> 8);
	// Without the zero flag the RET NZ at LD-BREAK leaves LD-BYTES: BREAK was pressed. With
	// SPACE held the ROM stops at its next look at the tape.
	const bool breaking = cpu->pc == LD_BYTES_TRAP && !(cpu->f & ZF);
	if(!tape->Started() || !load || breaking || cpu->memory->Page(0) != ROM_48)
		return;
	byte flag;
	{
		eBlockReader peek(*tape);
		if(!peek.FindSync())
			return StopAt(tape, peek);
		if(!peek.SkipPulse() || !peek.Byte(&flag))
			return FailTrap(cpu, tape, peek);
		if(flag != wanted_flag)
			return; // the ROM reads this block itself and skips it, as with a real tape
	}
	// The tape plays up to now, as the ROM's next read would make it.
	tape->SignalAt(cpu->t);
	if(!(cpu->devices->In(PORT_SPACE_ROW, cpu->t) & 0x01))
		return;
	const std::uint64_t bytes = cpu->de ? cpu->de + 1u : 0x10001u; // data and checksum
	const int wait = PulsesToFramePhase(cpu, *tape, bytes);
	if(wait == NOT_IN_THIS_FRAME)
		return;
	if(wait && (!WaitPulses(cpu, tape, wait) || PulsesToFramePhase(cpu, *tape, bytes) != 0))
		return; // the pilot's pulses were not as even as they looked: the ROM reads on
	const bool level_now = tape->SignalAt(cpu->t) & 0x40;
	eBlockReader reader(*tape);
	if(!reader.FindSync() || !reader.SkipPulse() || !reader.Byte(&flag) || flag != wanted_flag)
		return;
	byte parity = flag;
	if(!ReadBlock(cpu, reader, &parity))
		return FailTrap(cpu, tape, reader);
	// The pulse after the block starts with the level of now when an odd number of pulses
	// lie between.
	const bool level_after = level_now != !((reader.Pos() - tape->PlayPos()) & 1);
	// The ROM returns just after the block's last edge, in the pulse after the block: the
	// next LD-BYTES a loader calls at once reads that pulse's level.
	tape->SkipToEdge(reader.Pos(), level_after, cpu->t);
	cpu->h = byte(parity ^ cpu->l); // 0 for a good block: the ROM's test at 05DF passes
	cpu->f |= CF;
	cpu->b = 0xB0;
	cpu->c = LoaderC(cpu->c, level_after);
	// LD-FLAG keeps C in A' with the flags of its RRA: zero and parity from the flag
	// byte's comparison, the LOAD carry, bits 5 and 3 of C.
	cpu->alt_af = word(cpu->c << 8 | ZF | PV | CF | (cpu->c & (F5 | F3)));
	const word sp = cpu->sp;
	cpu->Write(word(sp - 1), byte(AFTER_LD_EDGE_2 >> 8));
	cpu->Write(word(sp - 2), byte(AFTER_LD_EDGE_2));
	cpu->Write(word(sp - 3), byte(AFTER_LD_EDGE_1 >> 8));
	cpu->Write(word(sp - 4), byte(AFTER_LD_EDGE_1));
	cpu->pc = LD_BYTES_CHECK;
}
