#include "platform/EditLine.h"

#include <algorithm>
#include <cstring>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "z80/Z80.h"

namespace xPlatform
{
namespace
{
// 48K BASIC's system variables.
constexpr word E_LINE = 0x5C59, K_CUR = 0x5C5B, WORKSP = 0x5C61, STKBOT = 0x5C63, STKEND = 0x5C65;
constexpr word RAMTOP_LOWEST = 0x5CCB; // BASIC's program area starts here at the earliest
// Room left between the calculator stack and the machine stack, as BASIC's own check keeps.
constexpr word STACK_MARGIN = 80;

word Word(const eMemory& m, word address)
{
	return word(m.ReadByte(address) | m.ReadByte(word(address + 1)) << 8);
}

void SetWord(eMemory& m, word address, word value)
{
	m.WriteByte(address, byte(value));
	m.WriteByte(word(address + 1), byte(value >> 8));
}
} // namespace

bool FillEditLine(eVazeze& machine, const byte* line, size_t size)
{
	eMemory& m = *machine.Memory();
	const word e_line = Word(m, E_LINE), worksp = Word(m, WORKSP), stkbot = Word(m, STKBOT),
			   stkend = Word(m, STKEND), sp = machine.CPU()->sp;
	const bool empty = e_line >= RAMTOP_LOWEST && m.ReadByte(e_line) == 0x0D && m.ReadByte(word(e_line + 1)) == 0x80
					   && Word(m, K_CUR) == e_line;
	const bool ordered = e_line + 2 <= worksp && worksp <= stkbot && stkbot <= stkend;
	if(!empty || !ordered || size > 0x1000 || stkend + size + STACK_MARGIN > sp)
		return false;
	// From the top down: the areas move up over free memory.
	for(word a = stkend; a > e_line;)
	{
		--a;
		m.WriteByte(word(a + size), m.ReadByte(a));
	}
	for(size_t i = 0; i < size; ++i)
		m.WriteByte(word(e_line + i), line[i]);
	SetWord(m, WORKSP, word(worksp + size));
	SetWord(m, STKBOT, word(stkbot + size));
	SetWord(m, STKEND, word(stkend + size));
	SetWord(m, K_CUR, word(e_line + size));
	return true;
}

bool Has128kEditorMenu(const eVazeze& machine)
{
	static constexpr char NAME[] = "Tape Loade"; // the last letter carries the end bit
	const byte* rom = machine.Memory()->PagePtr(ROM_128);
	const byte* end = rom + eMemory::PAGE_SIZE;
	return std::search(rom, end, NAME, NAME + std::strlen(NAME)) != end;
}
} // namespace xPlatform
