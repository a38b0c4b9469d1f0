#include "tape/FastTapeEmul.h"

#include "machine/Devices.h"
#include "machine/Memory.h"
#include "tape/Tape.h"
#include "z80/Z80.h"

namespace
{
// LD-BYTES of the 48K BASIC ROM: the trap point, where the ROM's final checksum test
// starts, and its RET.
constexpr word LD_BYTES_TRAP = 0x056B;
constexpr word LD_BYTES_CHECK = 0x05DF;
constexpr word LD_BYTES_RET = 0x05E2;
constexpr dword SYNC_BELOW = 771; // a shorter pulse ends the pilot tone
constexpr dword ONE_FROM = 1241;  // a bit whose first pulse is this long or longer is a 1
constexpr byte CARRY = 0x01;

// Decodes bits from the pulse stream, ahead of the tape's own position.
class eBlockReader
{
public:
	explicit eBlockReader(const eTape& tape) : stream(tape.Stream()), pos(tape.PlayPos()), end(tape.PlayEnd()) {}

	const byte* Pos() const { return pos; }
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
		return *length != xTape::ePulseStream::STOP_MARKER;
	}

	const xTape::ePulseStream& stream;
	const byte* pos;
	const byte* end;
};

// The tape ran out (or met a stop marker) where the trap was reading.
void StopAt(eTape* tape, const eBlockReader& reader)
{
	tape->Skip(reader.Pos());
	tape->Stop();
}

void TrapLoadBytes(xZ80::eZ80* cpu, eTape* tape)
{
	const bool load = cpu->alt_af & CARRY;
	const byte wanted_flag = byte(cpu->alt_af >> 8);
	if(!tape->Started() || !load || cpu->memory->Page(0) != ROM_48)
		return;
	eBlockReader reader(*tape);
	if(!reader.FindSync())
		return StopAt(tape, reader);
	byte flag;
	if(!reader.SkipPulse() || !reader.Byte(&flag))
	{
		StopAt(tape, reader);
		cpu->pc = LD_BYTES_RET;
		return;
	}
	if(flag != wanted_flag)
		return; // the ROM reads this block itself and skips it, as with a real tape
	byte parity = flag;
	do
	{
		if(!reader.Byte(&cpu->l))
		{
			StopAt(tape, reader);
			cpu->pc = LD_BYTES_RET;
			return;
		}
		parity ^= cpu->l;
		cpu->Write(cpu->ix++, cpu->l);
	} while(--cpu->de);
	if(!reader.Byte(&cpu->l))
	{
		StopAt(tape, reader);
		cpu->pc = LD_BYTES_RET;
		return;
	}
	tape->Skip(reader.Pos());
	cpu->h = byte(parity ^ cpu->l); // 0 for a good block: the ROM's test at 05DF passes
	cpu->f |= CARRY;
	cpu->b = 0xB0;
	cpu->c = 0x01;
	cpu->pc = LD_BYTES_CHECK;
}

enum eLoop
{
	DELAY_JR,  // DEC A; JR NZ back
	DELAY_JP,  // DEC A; JP NZ to itself
	DJNZ_SELF, // DJNZ to itself
	EDGE_UP,   // wait for an edge, counting B up to FF
	EDGE_DOWN, // wait for an edge, counting B down to 1
};

constexpr int MAX_PATTERN = 16;

struct ePattern
{
	byte bytes[MAX_PATTERN];
	bool any[MAX_PATTERN];
	int length;
	eLoop loop;
	byte mask;	// the signal bit the loop tests (after its rotation of the port byte)
	int cycle; // T-states of one iteration
};

constexpr int HexDigit(char c)
{
	return c <= '9' ? c - '0' : c - 'A' + 10;
}

// "3E xx DB FE": hexadecimal bytes separated by spaces, xx matching any byte.
constexpr ePattern Pattern(const char* text, eLoop loop, byte mask, int cycle)
{
	ePattern p{};
	p.loop = loop;
	p.mask = mask;
	p.cycle = cycle;
	for(; *text; text += text[2] ? 3 : 2, ++p.length)
	{
		p.any[p.length] = text[0] == 'x';
		p.bytes[p.length] = p.any[p.length] ? 0 : byte(HexDigit(text[0]) * 16 + HexDigit(text[1]));
	}
	return p;
}

constexpr ePattern loops[] = {
	Pattern("3D 20 FD A7", DELAY_JR, 0, 16),
	Pattern("3D C2 xx xx", DELAY_JP, 0, 14),
	Pattern("10 FE", DJNZ_SELF, 0, 13),
	// The ROM's LD-SAMPLE loop, then variants of it in custom loaders.
	Pattern("04 C8 3E xx DB FE 1F D0 A9 E6 20 28 F3", EDGE_UP, 0x20, 59),
	Pattern("04 C8 3E xx DB FE 1F 00 A9 E6 20 28 F3", EDGE_UP, 0x20, 58),
	Pattern("04 C8 3E xx DB FE CB 1F A9 E6 20 28 F3", EDGE_UP, 0x20, 58),
	Pattern("04 C8 3E xx DB FE A9 E6 40 D8 00 28 F3", EDGE_UP, 0x40, 59),
	Pattern("04 C8 3E xx DB FE 1F A9 E6 20 28 F4", EDGE_UP, 0x20, 54),
	Pattern("04 20 03 xx xx xx DB xx 1F C8 A9 E6 20 28 F1", EDGE_UP, 0x20, 59),
	Pattern("3E xx DB FE A9 E6 40 20 xx 05 20 F4", EDGE_DOWN, 0x40, 52),
};

bool Matches(const eMemory& memory, word pc, const ePattern& p)
{
	for(int i = 0; i < p.length; ++i)
	{
		if(!p.any[i] && memory.ReadByte(word(pc + i)) != p.bytes[i])
			return false;
	}
	return true;
}

// Whether the loop would see an edge in the iteration starting now.
bool EdgeNow(xZ80::eZ80* cpu, eTape* tape, byte mask)
{
	return (tape->SignalAt(cpu->t) ^ cpu->c) & mask;
}

void SkipLoop(xZ80::eZ80* cpu, eTape* tape, const ePattern& p)
{
	switch(p.loop)
	{
	case DELAY_JP:
		if(cpu->memory->ReadByte(word(cpu->pc + 2)) + 256 * cpu->memory->ReadByte(word(cpu->pc + 3)) != cpu->pc)
			return;
		[[fallthrough]];
	case DELAY_JR: // the register counts 256 from 0
		cpu->t += byte(cpu->a - 1) * p.cycle;
		cpu->a = 1;
		return;
	case DJNZ_SELF:
		cpu->t += byte(cpu->b - 1) * p.cycle;
		cpu->b = 1;
		return;
	case EDGE_UP:
		// The loop's last iteration is left to the code, which then sees the edge or times out.
		for(; cpu->b != 0xFF && !EdgeNow(cpu, tape, p.mask); ++cpu->b)
			cpu->t += p.cycle;
		return;
	case EDGE_DOWN:
		for(; cpu->b != 1 && !EdgeNow(cpu, tape, p.mask); --cpu->b)
			cpu->t += p.cycle;
		return;
	}
}

void SkipLoops(xZ80::eZ80* cpu, eTape* tape)
{
	for(const ePattern& p : loops)
	{
		if(Matches(*cpu->memory, cpu->pc, p))
			return SkipLoop(cpu, tape, p);
	}
}
} // namespace

void FastTapeEmul(xZ80::eZ80* cpu)
{
	eTape* tape = cpu->devices->Get<eTape>(DEVICE_TAPE);
	if(cpu->pc == LD_BYTES_TRAP)
		TrapLoadBytes(cpu, tape);
	SkipLoops(cpu, tape);
}
