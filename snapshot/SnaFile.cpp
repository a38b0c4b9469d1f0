#include "snapshot/SnaFile.h"

#include <cstring>

#include "machine/Vazeze.h"
#include "snapshot/Bytes.h"
#include "z80/Z80.h"

namespace xSnapshot
{
namespace
{
constexpr size_t PAGE = eState::PAGE_SIZE;
constexpr size_t HEADER = 27;
constexpr size_t PC_AT = HEADER + 3 * PAGE; // 128K part: PC, 7FFD, TR-DOS flag, pages
constexpr size_t PORT_AT = PC_AT + 2;
constexpr size_t TRDOS_AT = PC_AT + 3;
constexpr size_t EXTRA_AT = PC_AT + 4;
constexpr int FIRST_PAGES[] = {5, 2}; // then the page at C000
constexpr int EXTRA_PAGES[] = {0, 1, 3, 4, 6, 7};

struct eField
{
	size_t offset;
	word eState::*reg;
};
constexpr eField words[] = {
	{1, &eState::alt_hl},
	{3, &eState::alt_de},
	{5, &eState::alt_bc},
	{7, &eState::alt_af},
	{9, &eState::hl},
	{11, &eState::de},
	{13, &eState::bc},
	{15, &eState::iy},
	{17, &eState::ix},
	{21, &eState::af},
	{23, &eState::sp},
};
constexpr size_t I_AT = 0, IFF_AT = 19, R_AT = 20, IM_AT = 25, BORDER_AT = 26;

bool SixExtraPages(int top)
{
	return top == 2 || top == 5;
}
const byte* Block(const byte* data, int n)
{
	return data + HEADER + n * PAGE;
}
} // namespace

bool ParseSna(const byte* data, size_t size, eState* s, eLoadError* why)
{
	if(size != SNA_48K_SIZE && size != SNA_128K_SIZE && size != SNA_128K_SIX_SIZE)
		return Fail(why, "an SNA file is 49179, 131103 or 147487 bytes long, this one %zu", size);
	const int top = size == SNA_48K_SIZE ? 0 : data[PORT_AT] & 7;
	if(size == SNA_128K_SIZE && SixExtraPages(top))
		return Fail(why, "a 128K SNA with RAM page %d at C000 needs six more pages, this one has five", top);
	for(const eField& f : words)
		s->*f.reg = Word(data + f.offset);
	s->i = data[I_AT];
	s->r_low = data[R_AT];
	s->r_hi = data[R_AT] & 0x80;
	s->im = data[IM_AT];
	s->iff1 = s->iff2 = data[IFF_AT] ? 1 : 0;
	s->border = data[BORDER_AT];
	for(int n = 0; n < 2; ++n)
		std::memcpy(s->Ram(FIRST_PAGES[n]), Block(data, n), PAGE);
	// The page at C000 comes after 5 and 2, so when it is one of them this copy stays.
	std::memcpy(s->Ram(top), Block(data, 2), PAGE);
	if(size == SNA_48K_SIZE)
	{
		s->pc_on_stack = true;
		s->write_7ffd = false;
		s->rom = ROM_48;
		return true;
	}
	s->pc_on_stack = false;
	s->pc = Word(data + PC_AT);
	s->write_7ffd = true;
	s->port_7ffd = data[PORT_AT];
	// Bit 4 picks the BASIC ROM as on the machine: clear for the 128K editor, set for 48K
	// BASIC, over which TR-DOS pages in.
	s->rom = data[TRDOS_AT] ? ROM_TRDOS : (s->port_7ffd & 0x10) ? ROM_48 : ROM_128;
	const byte* next = data + EXTRA_AT;
	for(int page : EXTRA_PAGES)
	{
		if(page == top)
			continue;
		std::memcpy(s->Ram(page), next, PAGE);
		next += PAGE;
	}
	return true;
}

bool CaptureSna(eVazeze* vazeze, eState* s, eLoadError* why)
{
	xZ80::eZ80* cpu = vazeze->CPU();
	if(vazeze->Device<eRom>(DEVICE_ROM)->Mode48k())
	{
		eMemory* memory = vazeze->Memory();
		memory->WriteByte(word(cpu->sp - 2), byte(cpu->pc));
		memory->WriteByte(word(cpu->sp - 1), byte(cpu->pc >> 8));
	}
	if(!s->Capture(vazeze, why))
		return false;
	if(s->mode48)
	{
		s->sp -= 2;
		s->pc_on_stack = true;
		return true;
	}
	// Bit 4 tells which BASIC ROM is in: clear only when the 128K editor is mapped, so that
	// 48K BASIC, TR-DOS (which pages in over it) and the service ROM come back as 48K BASIC.
	const bool editor = vazeze->Memory()->Page(0) == ROM_128;
	s->port_7ffd = byte((s->port_7ffd & ~0x10) | (editor ? 0 : 0x10));
	s->rom = editor ? ROM_128 : s->rom;
	return true;
}

std::vector<byte> WriteSna(const eState& s)
{
	const int top = s.port_7ffd & 7;
	const size_t size = !s.write_7ffd ? SNA_48K_SIZE : SixExtraPages(top) ? SNA_128K_SIX_SIZE : SNA_128K_SIZE;
	std::vector<byte> image(size);
	byte* d = image.data();
	for(const eField& f : words)
		PutWord(d + f.offset, s.*f.reg);
	d[I_AT] = s.i;
	d[IFF_AT] = s.iff1 ? 0xFF : 0x00;
	d[R_AT] = byte((s.r_hi & 0x80) | (s.r_low & 0x7F));
	d[IM_AT] = s.im;
	d[BORDER_AT] = s.border;
	for(int n = 0; n < 2; ++n)
		std::memcpy(d + HEADER + n * PAGE, s.Ram(FIRST_PAGES[n]), PAGE);
	std::memcpy(d + HEADER + 2 * PAGE, s.Ram(top), PAGE);
	if(!s.write_7ffd)
		return image;
	PutWord(d + PC_AT, s.pc);
	d[PORT_AT] = s.port_7ffd & 0x3F; // paging, screen, ROM and the paging lock
	d[TRDOS_AT] = s.rom == ROM_TRDOS ? 1 : 0;
	byte* next = d + EXTRA_AT;
	for(int page : EXTRA_PAGES)
	{
		if(page == top)
			continue;
		std::memcpy(next, s.Ram(page), PAGE);
		next += PAGE;
	}
	return image;
}
} // namespace xSnapshot
