#include "tape/LoopSkipper.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "board/Devices.h"
#include "board/Memory.h"
#include "tape/Tape.h"
#include "z80/Flags.h"
#include "z80/Z80.h"

namespace
{
using xZ80::eZ80;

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
	int length;
	// The pattern as two words of eight bytes, the first byte lowest, and the bits that
	// must match (none for xx and past the end).
	std::uint64_t value[2], mask[2];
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
		const bool any = text[0] == 'x';
		p.bytes[p.length] = any ? 0 : byte(HexDigit(text[0]) * 16 + HexDigit(text[1]));
		const int word_of = p.length / 8, shift = 8 * (p.length % 8);
		p.value[word_of] |= std::uint64_t(p.bytes[p.length]) << shift;
		p.mask[word_of] |= std::uint64_t(any ? 0 : 0xFF) << shift;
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

// The bytes from pc on as the patterns' words hold theirs: the first byte lowest.
struct eWindow
{
	byte bytes[MAX_PATTERN];
	std::uint64_t Word(int n) const
	{
		std::uint64_t w;
		std::memcpy(&w, bytes + 8 * n, sizeof(w));
		return w;
	}
};
static_assert(std::endian::native == std::endian::little, "the words hold the first byte lowest");

eWindow WindowAt(const eMemory& memory, word pc)
{
	eWindow w;
	const unsigned offset = pc & (eMemory::PAGE_SIZE - 1);
	if(offset <= eMemory::PAGE_SIZE - MAX_PATTERN) // within one slot: one copy
		std::memcpy(w.bytes, memory.Map().read[pc >> 14] + offset, MAX_PATTERN);
	else
	{
		for(int i = 0; i < MAX_PATTERN; ++i)
			w.bytes[i] = memory.ReadByte(word(pc + i));
	}
	return w;
}

bool Matches(const eWindow& w, word pc, const ePattern& p)
{
	if((w.Word(0) & p.mask[0]) != p.value[0] || (w.Word(1) & p.mask[1]) != p.value[1])
		return false;
	return p.jump_at == NO_JUMP || (w.bytes[p.jump_at] | w.bytes[p.jump_at + 1] << 8) == pc;
}

// Whether an edge loop's iteration that reads `v` leaves it.
bool EdgeLoopLeaves(const eZ80* cpu, const ePattern& p, byte v)
{
	const eEdgeRead& e = p.edge;
	if(p.loop == EDGE_SIGN)
		return (v & e.mask) != e.level;
	return (e.space_leaves && !(v & 0x01)) || ((v >> e.shift ^ cpu->c) & e.mask);
}

// The iterations a counter allows (the code leaves when it would reach `last`), up to the
// frame end, where the interrupt may come.
int Iterations(const eZ80* cpu, const ePattern& p, byte counter, byte last, int direction)
{
	const int allowed = byte((last - counter) * direction);
	const int room = (cpu->frame_length - 1 - cpu->t) / p.cycle;
	return room <= 0 ? 0 : allowed < room ? allowed : room;
}

// The tape, when an edge loop's reads of a port with this low byte can only change where
// the tape has an edge: port FE, which only the keyboard and the tape answer, and the
// keyboard changes at frame boundaries only. Not while an input recording plays, which
// answers every read in turn.
const eTape* QuietPortTape(const eZ80* cpu, byte port_low)
{
	if(port_low != 0xFE || cpu->on_fetch_limit)
		return nullptr;
	return cpu->devices->Get<eTape>(DEVICE_TAPE);
}

// The iterations from now whose reads come before the tape's next edge, so that they read
// what the read before them did.
int BeforeEdge(const eZ80* cpu, const ePattern& p, const eTape* tape)
{
	const long long first_read = cpu->t + p.edge.read_at;
	const long long edge = tape->NextEdgeTact(); // a read after it takes it
	return edge < first_read ? 0 : int((edge - first_read) / p.cycle + 1);
}

// Skips the edge loop's iterations that do not leave it, up to the one that would leave by
// its counter or the frame end; returns how many. The first iteration reads its port at the
// moment the code would (the tape plays up to there, as the code's IN would make it); once
// an iteration reads the port the one before read, the iterations before the tape's next
// edge read the same byte and are skipped at once, and the one that reads after the edge
// reads it again. So the loop stops exactly where the code would see an edge (or BREAK).
int SkipEdgeIterations(eZ80* cpu, const ePattern& p, const eWindow& code)
{
	const eEdgeRead& e = p.edge;
	const int direction = p.loop == EDGE_DOWN ? -1 : 1;
	const int allowed = Iterations(cpu, p, cpu->b, p.loop == EDGE_DOWN ? 1 : 0xFF, direction);
	const byte port_low = code.bytes[e.port_low];
	const byte fixed_high = e.port_high == A_REGISTER ? 0 : code.bytes[e.port_high];
	const eTape* tape = QuietPortTape(cpu, port_low);
	byte a = cpu->a; // A as the next iteration finds it
	bool quiet = false; // the port to read is the one read last, and only the tape's edge changes it
	word read_port = 0;
	int n = 0;
	while(n < allowed)
	{
		const word port = word((e.port_high == A_REGISTER ? a : fixed_high) << 8 | port_low);
		if(quiet && port == read_port)
		{
			int same = BeforeEdge(cpu, p, tape);
			if(same > 0)
			{
				same = same < allowed - n ? same : allowed - n;
				cpu->b = byte(cpu->b + same * direction);
				cpu->t += same * p.cycle;
				n += same;
				continue;
			}
		}
		const byte v = cpu->devices->In(port, cpu->t + e.read_at);
		if(EdgeLoopLeaves(cpu, p, v))
			break;
		cpu->b = byte(cpu->b + direction);
		cpu->t += p.cycle;
		++n;
		if(p.loop == EDGE_SIGN) // A is the byte read shifted left by ADD A,A, the next port's high byte
		{
			cpu->f = xZ80::adcf[v << 8 | v];
			cpu->a = a = byte(v << 1);
		}
		else
			a = 0; // the iteration ended with an AND that gave 0
		read_port = port;
		quiet = tape != nullptr;
	}
	return n;
}

// Skips the iterations that would only repeat; returns how many. Registers that the
// iterations leave behind are set by the caller.
int SkipIterations(eZ80* cpu, const ePattern& p, const eWindow& code)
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
	case EDGE_SIGN:
	case EDGE_DOWN:
		return SkipEdgeIterations(cpu, p, code);
	}
	cpu->t += n * p.cycle;
	return n;
}

// Out of line, so that an instruction that only looks like a loop's start costs little.
[[gnu::noinline]] void SkipLoop(eZ80* cpu, const ePattern& p, const eWindow& code)
{
	using namespace xZ80;
	const int n = SkipIterations(cpu, p, code);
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

} // namespace

// The first bytes of the loops.
constexpr xZ80::eOpcodeSet LoopStarts()
{
	xZ80::eOpcodeSet set{};
	for(const ePattern& p : loops)
		set[p.bytes[0]] = true;
	return set;
}
constinit const xZ80::eOpcodeSet loop_starts = LoopStarts();

void SkipLoops(eZ80* cpu)
{
	const eMemory& memory = *cpu->memory;
	const word pc = cpu->pc;
	unsigned candidates = starting_with[memory.ReadByte(pc)];
	if(!candidates)
		return;
	const eWindow window = WindowAt(memory, pc);
	for(; candidates; candidates &= candidates - 1)
	{
		const ePattern& p = loops[std::countr_zero(candidates)];
		if(Matches(window, pc, p))
			return SkipLoop(cpu, p, window);
	}
}

void SkipLoopsHook(xZ80::eZ80* cpu)
{
	if(cpu->step_hook == SkipLoopsHook) // not when a hook of its own calls it
		cpu->step_hook.CallOnlyBefore(loop_starts);
	SkipLoops(cpu);
}
