#include "z80/Z80.h"

#include <bit>

#include "board/Devices.h"
#include "board/Memory.h"

namespace xZ80
{
static_assert(std::endian::native == std::endian::little, "register halves are laid out low byte first");

eZ80::eZ80(eMemory* _memory, eDevices* _devices, unsigned _frame_length)
	: memory(_memory), rom(_devices->Get<eRom>(DEVICE_ROM)), ula(_devices->Get<eUla>(DEVICE_ULA)),
	  devices(_devices), step_hook(this), t(0), im(0), ei_at(0), frame_length(int(_frame_length)),
	  r_low(0), pc(0), sp(0), i(0), r_hi(0), iff1(0), iff2(0), halted(0), memptr(0), ix(0), iy(0),
	  bc(0), de(0), hl(0), af(0), alt_bc(0), alt_de(0), alt_hl(0), alt_af(0), scratch(0),
	  run_until(NO_RUN), in_main_part(false)
{
	memory->MirrorTo(&map);
	InitOpNoPrefix();
	InitOpCB();
	InitOpDD();
	InitOpED();
	InitOpFD();
	InitOpDDCB();
	byte* const regs[8] = {&b, &c, &d, &e, &h, &l, &scratch, &a};
	for(int n = 0; n < 8; ++n)
		reg_by_code[n] = regs[n];
	rom->OnPageChange(PageChanged, this);
	PageChanged(this);
}

eZ80::~eZ80()
{
	// Both hold pointers into this object and must let go before it dies.
	rom->OnPageChange(nullptr, nullptr);
	memory->MirrorTo(nullptr);
}

void eZ80::Reset()
{
	// The stack pointer, the general registers and t keep their values.
	pc = 0;
	i = 0;
	r_low = r_hi = 0;
	iff1 = iff2 = 0;
	halted = 0;
	im = 0;
}

void eZ80::PageChanged(void* cpu)
{
	eZ80* z = static_cast<eZ80*>(cpu);
	const eRom::eWindow window = z->rom->PageWindow();
	z->memory->FetchWindow(window.from, window.span);
	z->EndRun();
}

void eZ80::HookChanged()
{
	const eOp* threaded = ThreadedOps();
	const eOp* hooked = HookedOps();
	for(int op = 0; op < 256; ++op)
		ops_noprefix[op] = step_hook.CalledBefore(byte(op)) ? hooked[op] : threaded[op];
	EndRun();
}

void eZ80::CatchUpAndStore(byte* at, byte value)
{
	// The ray is brought up to t before the byte changes, so what it has already passed is drawn
	// from the old value.
	ula->UpdateRay(t);
	*at = value;
}

// Mode 0 behaves like mode 1: the bus supplies FF, RST 38h.
void eZ80::Interrupt()
{
	++accepted_ints;
	int_fetches = Fetches();
	word target;
	if(im == 2)
	{
		const word vector = word(i << 8 | 0xFF);
		target = Read16(vector);
		t += 19;
	}
	else
	{
		target = 0x0038;
		t += 13;
	}
	eNow now{pc, t, nullptr, false, 0, 0};
	Push(now, pc);
	if(now.late)
		StoreLate(now);
	memptr = target;
	iff1 = iff2 = 0;
	halted = 0;
	pc = target;
}

bool eZ80::AcceptInterrupt()
{
	if(!iff1 || t == ei_at)
		return false;
	Interrupt();
	return true;
}

// Inlined into Update, so that a frame with no fetch limit costs what it did.
[[gnu::always_inline]] inline void eZ80::RunMainPart()
{
	in_main_part = true;
	while(t < frame_length)
	{
		run_until = t + RUN_TACTS < frame_length ? t + RUN_TACTS : frame_length;
		BeforeFetch();
		Execute(); // and the instructions after it, up to run_until (Threaded)
	}
	run_until = NO_RUN;
	in_main_part = false;
}

void eZ80::Update(int int_length)
{
	if(on_fetch_limit) [[unlikely]]
		return UpdateByFetches();
	if(!iff1 && halted)
		return; // DI; HALT: stopped until a reset or a snapshot load
	while(t < int_length)
	{
		if(iff1 && t != ei_at)
		{
			Interrupt();
			break;
		}
		Step();
		if(halted)
			break;
	}
	ei_at = -1;
	RunMainPart();
	ei_at -= frame_length;
	t -= frame_length;
}

void eZ80::Spin(dword fetches)
{
	const dword to_end = dword((frame_length - 1 - t) / 4 + 1);
	const dword n = fetches < to_end ? fetches : to_end;
	t += int(4 * n);
	r_low += n;
}

void eZ80::UpdateByFetches()
{
	while(t < frame_length && on_fetch_limit)
	{
		const dword left = fetch_limit - Fetches();
		if(left == 0 || left > 0x7FFFFFFF) // reached, or passed inside the last instruction
		{
			on_fetch_limit(fetch_owner);
			AcceptInterrupt();
		}
		else if(halted)
			Spin(left);
		else
		{
			Step();
			// HALT spun to the frame's end: its cycles past the limit are taken back.
			const dword past = Fetches() - fetch_limit;
			if(halted && past > 0 && past <= 0x7FFFFFFF)
			{
				r_low -= past;
				t -= int(4 * past);
			}
		}
	}
	if(t < frame_length) // the frames by fetch count ended: the rest goes as usual
		RunMainPart();
	ei_at -= frame_length;
	t -= frame_length;
}
} // namespace xZ80
