#include "snapshot/State.h"

#include <cstring>

#include "board/Ram.h"
#include "board/Rom.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "tape/Tape.h"
#include "z80/Z80.h"

namespace xSnapshot
{
namespace
{
using xZ80::eZ80;

// The register pairs that go across unchanged.
struct ePair
{
	word eState::*state;
	word eZ80::*cpu;
};
constexpr ePair pairs[] = {
	{&eState::af, &eZ80::af},
	{&eState::bc, &eZ80::bc},
	{&eState::de, &eZ80::de},
	{&eState::hl, &eZ80::hl},
	{&eState::alt_af, &eZ80::alt_af},
	{&eState::alt_bc, &eZ80::alt_bc},
	{&eState::alt_de, &eZ80::alt_de},
	{&eState::alt_hl, &eZ80::alt_hl},
	{&eState::ix, &eZ80::ix},
	{&eState::iy, &eZ80::iy},
	{&eState::sp, &eZ80::sp},
	{&eState::pc, &eZ80::pc},
};

constexpr word PORT_FE = 0x00FE;
constexpr word PORT_7FFD = 0x7FFD;
constexpr byte PAGING_LOCK = 0x20;
constexpr byte LOCKED_48K = 0x30; // 48K BASIC, RAM 0, normal screen, locked
} // namespace

void eState::Apply(eVazeze* vazeze) const
{
	eZ80* cpu = vazeze->CPU();
	eMemory* memory = vazeze->Memory();
	for(const ePair& p : pairs)
		cpu->*p.cpu = this->*p.state;
	cpu->i = i;
	cpu->r_low = r_low;
	cpu->r_hi = r_hi;
	cpu->im = im;
	cpu->iff1 = iff1 ? 1 : 0;
	cpu->iff2 = iff2 ? 1 : 0;
	// No EI is in flight in a loaded program: an enabled interrupt is taken at once, even in
	// a machine that has not yet run a frame (whose EI marker still equals its T-state 0).
	cpu->ei_at = -1;
	for(int page = 0; page < RAM_PAGES; ++page)
	{
		if(Loaded(page))
			std::memcpy(memory->PagePtr(RAM_0 + page), Ram(page), PAGE_SIZE);
	}
	vazeze->Devices().Out(PORT_FE, border, cpu->t);
	if(pc_on_stack)
	{
		cpu->pc = word(memory->ReadByte(cpu->sp) | memory->ReadByte(word(cpu->sp + 1)) << 8);
		cpu->sp += 2;
	}
	// The ROM device must know which ROM is in, or a later write to port 7FFD (which every
	// 128K program makes) would page the service ROM or TR-DOS in. The machine starts in the
	// service ROM: enter the 128K editor / 48K BASIC pair as the service ROM's BASIC entries
	// do, page the stored RAM, screen and ROM, and let the interface page TR-DOS in over
	// 48K BASIC when it was active.
	// A state taken in the service ROM (the rewind ring's, early in a run) keeps the pair
	// the reset has paged in: service ROM with bit 4 clear.
	const bool basic = rom != ROM_SERVICE;
	if(basic)
		vazeze->EnterBasicRoms();
	if(write_7ffd)
		vazeze->Devices().Out(PORT_7FFD, byte(rom == ROM_128 || !basic ? port_7ffd & ~0x10 : port_7ffd | 0x10), cpu->t);
	else
		vazeze->Devices().Out(PORT_7FFD, LOCKED_48K, cpu->t); // a 48K program runs as a 128 runs 48K BASIC
	eRom* rom_device = vazeze->Device<eRom>(DEVICE_ROM);
	if(rom == ROM_TRDOS)
		rom_device->TrDosSwitch(0x3D00);
	if(memory->Page(0) != rom)
		memory->SetPage(0, rom);
}

bool eState::Capture(eVazeze* vazeze, eLoadError* why)
{
	if(!CaptureRegisters(vazeze, why))
		return false;
	const eMemory* memory = vazeze->Memory();
	for(int page = 0; page < RAM_PAGES; ++page)
		std::memcpy(Ram(page), memory->PagePtr(RAM_0 + page), PAGE_SIZE);
	return true;
}

bool eState::CaptureRegisters(eVazeze* vazeze, eLoadError* why)
{
	const eZ80* cpu = vazeze->CPU();
	const eMemory* memory = vazeze->Memory();
	const int top = memory->Page(3) - RAM_0;
	if(top < 0 || top >= RAM_PAGES)
		return Fail(why, "the page at C000 is not a RAM page");
	for(const ePair& p : pairs)
		this->*p.state = cpu->*p.cpu;
	i = cpu->i;
	r_low = cpu->r_low;
	r_hi = cpu->r_hi;
	im = byte(cpu->im);
	iff1 = cpu->iff1;
	iff2 = cpu->iff2;
	const eUla* ula = vazeze->Device<eUla>(DEVICE_ULA);
	const eRom* rom_device = vazeze->Device<eRom>(DEVICE_ROM);
	border = ula->Border();
	mode48 = rom_device->Mode48k();
	write_7ffd = !mode48;
	port_7ffd = byte(top | (ula->ScreenPage() == RAM_7 ? 0x08 : 0) |
		(vazeze->Device<eRam>(DEVICE_RAM)->Locked() ? PAGING_LOCK : 0));
	rom = rom_device->Page() == ROM_TRDOS ? ROM_TRDOS : ROM_48;
	pc_on_stack = false;
	return true;
}
bool eState::CaptureMoment(eVazeze* vazeze, eMoment* moment, eLoadError* why)
{
	if(!CaptureRegisters(vazeze, why))
		return false;
	const eMemory* memory = vazeze->Memory();
	if(!mode48 && (memory->Page(0) == ROM_128 || vazeze->Device<eRom>(DEVICE_ROM)->Page() == ROM_SERVICE))
		rom = memory->Page(0);
	const eZ80* cpu = vazeze->CPU();
	moment->halted = cpu->halted;
	moment->memptr = cpu->memptr;
	moment->t = cpu->t;
	moment->ei_at = cpu->ei_at;
	moment->flash = vazeze->Device<eUla>(DEVICE_ULA)->FlashFrame();
	moment->tape = vazeze->Device<eTape>(DEVICE_TAPE)->Position();
	return true;
}

void eMoment::Apply(eVazeze* vazeze) const
{
	eZ80* cpu = vazeze->CPU();
	cpu->halted = halted;
	cpu->memptr = memptr;
	cpu->t = t;
	cpu->ei_at = ei_at;
	vazeze->Device<eUla>(DEVICE_ULA)->FlashFrame(flash);
	// Stops the tape first; a tape that plays again gets fast loading back from the machine.
	vazeze->Device<eTape>(DEVICE_TAPE)->Position(tape);
}
} // namespace xSnapshot
