#include "tape/FastTapeEmul.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "machine/Devices.h"
#include "machine/Memory.h"
#include "tape/Tape.h"
#include "z80/Flags.h"
#include "z80/Z80.h"

namespace
{
using xZ80::eZ80;

// LD-BYTES of the 48K BASIC ROM: the trap points (LD-BREAK, the RET NZ that BREAK takes;
// LD-WAIT, the second of delay after the first edge; LD-LEADER, passed once for every two
// pulses of the pilot tone), where the ROM's final checksum test starts, and its RET.
constexpr word LD_BYTES_TRAP = 0x056B;
constexpr word LD_WAIT = 0x0574;
constexpr word LD_LEADER = 0x0580;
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

// Each pulse starts with a change of level, so a tape that passes `pulses` without playing
// them plays on with the wrong polarity when their number is odd: then the last one is left
// to be played, and the block's end still comes with the level it has on a real tape. The
// trap leaves time behind anyway; one pulse more changes nothing the ROM reads.
const byte* EvenSkip(const eTape& tape, const byte* to)
{
	return (to - tape.PlayPos()) & 1 ? to - 1 : to;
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
	bool Get(const eTape& tape, eBlockReader after_sync, std::uint64_t pulses, std::uint64_t* length, dword* last)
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
			last_pulse = tape.Stream().Length(after_sync.Pos()[-1]);
		}
		*length = value;
		*last = last_pulse;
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
	dword last_pulse = 0;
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
	dword last;
	if(!block_lengths.Get(tape, eBlockReader(reader), pulses, &rest, &last))
		return 0;
	const std::uint64_t frame = std::uint64_t(cpu->frame_length);
	const xTape::ePulseStream& stream = tape.Stream();
	const std::uint64_t window = std::min<std::uint64_t>(2 * stream.Length(*tape.PlayPos()), frame);
	const long passed = reader.Pos() - tape.PlayPos() + long(pulses);
	std::uint64_t shift = pilot + rest, waited = 0;
	const byte* pos = tape.PlayPos();
	for(int k = 0; pos + 1 < reader.Pos(); ++k, ++pos)
	{
		const std::uint64_t s = shift - ((passed - k) & 1 ? last : 0); // see EvenSkip
		if((s + window / 2) % frame < window)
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

void TrapLoadBytes(eZ80* cpu, eTape* tape)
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
	tape->Skip(EvenSkip(*tape, reader.Pos()));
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

enum eLoop
{
	DELAY_JR,  // DEC A; JR NZ back
	DELAY_JP,  // DEC A; JP NZ to itself
	DJNZ_SELF, // DJNZ to itself
	EDGE_UP,   // wait for an edge, counting B up to FF
	EDGE_SIGN, // the same, the signal bit shifted into the sign: ADD A,A; JP M or JP P to itself
	EDGE_DOWN, // wait for an edge, counting B down to 1
};

constexpr int MAX_PATTERN = 16;
constexpr int A_REGISTER = -1; // the port's high byte is A as the loop finds it

// How an edge loop reads the port: at `read_at` T-states into the iteration, from the port
// whose low byte is the pattern's byte `port_low` and whose high byte is byte `port_high`
// (the operand of LD A,n) or A; the byte read is shifted right by `shift` (RRA, RR A) and
// the loop leaves when bit `mask` of it differs from C's, or, with `space_leaves`, when
// bit 0 of the port byte (SPACE, BREAK) is clear (RET NC after RRA). A sign loop leaves
// when bit 6 of the byte read differs from `level`.
struct eEdgeRead
{
	int read_at;
	int port_low;
	int port_high;
	int shift;
	byte mask;
	bool space_leaves;
	byte level = 0;
};

struct ePattern
{
	byte bytes[MAX_PATTERN];
	bool any[MAX_PATTERN];
	int length;
	dword head, head_mask; // the first four bytes, first in the low byte, as one word
	eLoop loop;
	int cycle;   // T-states of one iteration
	int fetches; // opcode fetches (R steps) of one iteration
	eEdgeRead edge;
	int jump_at; // where a JP's target must be the loop's own address, or NO_JUMP
};
constexpr int NO_JUMP = -1;

constexpr int HexDigit(char c)
{
	return c <= '9' ? c - '0' : c - 'A' + 10;
}

// "3E xx DB FE": hexadecimal bytes separated by spaces, xx matching any byte.
constexpr ePattern Pattern(const char* text, eLoop loop, int cycle, int fetches, eEdgeRead edge = {}, int jump_at = NO_JUMP)
{
	ePattern p{};
	p.loop = loop;
	p.cycle = cycle;
	p.fetches = fetches;
	p.edge = edge;
	p.jump_at = jump_at;
	for(; *text; text += text[2] ? 3 : 2, ++p.length)
	{
		p.any[p.length] = text[0] == 'x';
		p.bytes[p.length] = p.any[p.length] ? 0 : byte(HexDigit(text[0]) * 16 + HexDigit(text[1]));
		if(p.length < 4 && !p.any[p.length])
		{
			p.head |= dword(p.bytes[p.length]) << 8 * p.length;
			p.head_mask |= dword(0xFF) << 8 * p.length;
		}
	}
	return p;
}

constexpr ePattern loops[] = {
	Pattern("3D 20 FD", DELAY_JR, 16, 2),
	Pattern("3D C2 xx xx", DELAY_JP, 14, 2, {}, 2),
	Pattern("10 FE", DJNZ_SELF, 13, 1),
	// The ROM's LD-SAMPLE loop, then variants of it in custom loaders.
	Pattern("04 C8 3E xx DB FE 1F D0 A9 E6 20 28 F3", EDGE_UP, 59, 9, {27, 5, 3, 1, 0x20, true}),
	Pattern("04 C8 3E xx DB FE 1F 00 A9 E6 20 28 F3", EDGE_UP, 58, 9, {27, 5, 3, 1, 0x20, false}),
	Pattern("04 C8 3E xx DB FE CB 1F A9 E6 20 28 F3", EDGE_UP, 58, 9, {27, 5, 3, 1, 0x20, false}),
	Pattern("04 C8 3E xx DB FE A9 E6 40 D8 00 28 F3", EDGE_UP, 59, 9, {27, 5, 3, 0, 0x40, false}),
	Pattern("04 C8 3E xx DB FE 1F A9 E6 20 28 F4", EDGE_UP, 54, 8, {27, 5, 3, 1, 0x20, false}),
	Pattern("04 20 03 xx xx xx DB xx 1F C8 A9 E6 20 28 F1", EDGE_UP, 59, 8, {27, 7, A_REGISTER, 1, 0x20, false}),
	Pattern("3E xx DB FE A9 E6 40 20 xx 05 20 F4", EDGE_DOWN, 52, 7, {18, 3, 1, 0, 0x40, false}),
	// 47loader's: the level it waits to leave is in its JP, which it rewrites for each edge.
	Pattern("04 C8 DB FE 87 FA xx xx", EDGE_SIGN, 34, 5, {20, 3, A_REGISTER, 0, 0x40, false, 0x40}, 6),
	Pattern("04 C8 DB FE 87 F2 xx xx", EDGE_SIGN, 34, 5, {20, 3, A_REGISTER, 0, 0x40, false, 0x00}, 6),
};
constexpr int LOOP_COUNT = int(sizeof(loops) / sizeof(loops[0]));
static_assert(LOOP_COUNT <= 16, "the first-byte index holds 16 bits");

// For each opcode, the loops that start with it (bit n: loops[n]).
constexpr std::array<std::uint16_t, 256> StartingWith()
{
	std::array<std::uint16_t, 256> index{};
	for(int n = 0; n < LOOP_COUNT; ++n)
		index[loops[n].bytes[0]] = std::uint16_t(index[loops[n].bytes[0]] | 1 << n);
	return index;
}
constexpr std::array<std::uint16_t, 256> starting_with = StartingWith();

// The first bytes of the instructions the hook acts before: the loops, RET NZ at LD-BREAK,
// DJNZ at LD-WAIT and LD B,9Ch at LD-LEADER.
constexpr xZ80::eOpcodeSet ActedBefore()
{
	xZ80::eOpcodeSet set{};
	for(const ePattern& p : loops)
		set[p.bytes[0]] = true;
	set[0xC0] = set[0x10] = set[0x06] = true;
	return set;
}
constexpr xZ80::eOpcodeSet acted_before = ActedBefore();

// The rest of a pattern whose first four bytes matched.
bool Matches(const eMemory& memory, word pc, const ePattern& p)
{
	for(int i = 4; i < p.length; ++i)
	{
		if(!p.any[i] && memory.ReadByte(word(pc + i)) != p.bytes[i])
			return false;
	}
	return p.jump_at == NO_JUMP ||
		   (memory.ReadByte(word(pc + p.jump_at)) | memory.ReadByte(word(pc + p.jump_at + 1)) << 8) == pc;
}

// Whether the edge loop's iteration starting now would leave it, by reading its port at
// the moment the code does (the tape plays up to there, as the code's IN would make it).
// The byte read is left in `read`.
bool EdgeLoopLeaves(eZ80* cpu, const ePattern& p, byte a, byte* read)
{
	const eEdgeRead& e = p.edge;
	const eMemory& memory = *cpu->memory;
	const byte high = e.port_high == A_REGISTER ? a : memory.ReadByte(word(cpu->pc + e.port_high));
	const byte v = cpu->devices->In(word(high << 8 | memory.ReadByte(word(cpu->pc + e.port_low))), cpu->t + e.read_at);
	*read = v;
	if(p.loop == EDGE_SIGN)
		return (v & e.mask) != e.level;
	return (e.space_leaves && !(v & 0x01)) || ((v >> e.shift ^ cpu->c) & e.mask);
}

// Whether one more iteration fits before the frame end, where the interrupt may come.
bool Fits(const eZ80* cpu, const ePattern& p)
{
	return cpu->t + p.cycle < cpu->frame_length;
}

// The iterations a counter allows (the code leaves when it would reach `last`), up to the
// frame end.
int Iterations(const eZ80* cpu, const ePattern& p, byte counter, byte last, int direction)
{
	const int allowed = byte((last - counter) * direction);
	const int room = (cpu->frame_length - 1 - cpu->t) / p.cycle;
	return room <= 0 ? 0 : allowed < room ? allowed : room;
}

// Skips the iterations that would only repeat; returns how many. Registers that the
// iterations leave behind are set by the caller.
int SkipIterations(eZ80* cpu, const ePattern& p)
{
	int n = 0;
	switch(p.loop)
	{
	case DELAY_JR:
	case DELAY_JP: // A counts 256 from 0; the iteration that reaches 0 is the code's
		n = Iterations(cpu, p, cpu->a, 1, -1);
		cpu->a = byte(cpu->a - n);
		break;
	case DJNZ_SELF:
		n = Iterations(cpu, p, cpu->b, 1, -1);
		cpu->b = byte(cpu->b - n);
		break;
	case EDGE_UP: // the iteration that times out or sees the edge is left to the code
		for(byte a = cpu->a, v; cpu->b != 0xFF && Fits(cpu, p) && !EdgeLoopLeaves(cpu, p, a, &v); ++n, a = 0)
		{
			++cpu->b;
			cpu->t += p.cycle;
		}
		break;
	case EDGE_SIGN: // A is the byte read, shifted left by ADD A,A, and the next port's high byte
		for(byte v; cpu->b != 0xFF && Fits(cpu, p) && !EdgeLoopLeaves(cpu, p, cpu->a, &v); ++n)
		{
			++cpu->b;
			cpu->t += p.cycle;
			cpu->f = xZ80::adcf[v << 8 | v];
			cpu->a = byte(v << 1);
		}
		break;
	case EDGE_DOWN:
		for(byte v; cpu->b != 1 && Fits(cpu, p) && !EdgeLoopLeaves(cpu, p, cpu->a, &v); ++n)
		{
			--cpu->b;
			cpu->t += p.cycle;
		}
		break;
	}
	if(p.loop <= DJNZ_SELF)
		cpu->t += n * p.cycle;
	return n;
}

void SkipLoop(eZ80* cpu, const ePattern& p)
{
	using namespace xZ80;
	const int n = SkipIterations(cpu, p);
	if(!n)
		return;
	cpu->r_low = byte(cpu->r_low + n * p.fetches);
	cpu->memptr = cpu->pc; // the jump back of the last iteration
	switch(p.loop)
	{
	case DELAY_JR:
	case DELAY_JP:
		cpu->f = byte(decf[byte(cpu->a + 1)] | (cpu->f & CF));
		break;
	case DJNZ_SELF:
	case EDGE_SIGN:
		break;
	case EDGE_UP: // the last iteration ended with an AND that gave 0
		cpu->a = 0;
		cpu->f = ZF | HF | PV;
		break;
	case EDGE_DOWN: // AND gave 0, then DEC B
		cpu->a = 0;
		cpu->f = decf[byte(cpu->b + 1)];
		break;
	}
}

void SkipLoops(eZ80* cpu)
{
	const eMemory& memory = *cpu->memory;
	const word pc = cpu->pc;
	unsigned candidates = starting_with[memory.ReadByte(pc)];
	if(!candidates)
		return;
	dword head = 0;
	for(int i = 0; i < 4; ++i)
		head |= dword(memory.ReadByte(word(pc + i))) << 8 * i;
	for(; candidates; candidates &= candidates - 1)
	{
		const ePattern& p = loops[std::countr_zero(candidates)];
		if((head & p.head_mask) == p.head && Matches(memory, pc, p))
			return SkipLoop(cpu, p);
	}
}
} // namespace

void FastTapeEmul(xZ80::eZ80* cpu)
{
	if(cpu->step_hook == FastTapeEmul) // not when a hook of its own calls it
		cpu->step_hook.CallOnlyBefore(acted_before);
	if(cpu->pc == LD_BYTES_TRAP || cpu->pc == LD_WAIT || cpu->pc == LD_LEADER)
		TrapLoadBytes(cpu, cpu->devices->Get<eTape>(DEVICE_TAPE));
	SkipLoops(cpu);
}
