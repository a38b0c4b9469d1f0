#pragma once
// eState: a machine state as a snapshot file holds it, parsed and checked before anything in
// the machine changes, so that a refused file leaves the machine as it was. Loading is
// parse, then reset and Apply; storing is Capture, then writing the file from the state.
//
// What a state carries: the processor's registers, the border, any of the eight RAM pages
// (only the pages the file brought are applied; the others keep what the machine holds),
// an optional write to port 7FFD (RAM page at C000, screen page, ROM device bit, paging
// lock; a state without it is a 48K one and gets the locked 48K BASIC paging) and the page
// shown in slot 0 afterwards. A 48K SNA keeps PC on the stack: Apply pops it once the
// RAM is in place, through the address map the reset left.
//
// A running machine's moment (eMoment) is what a state needs beyond a snapshot file to go
// on exactly where it was taken, for a state kept in memory (the rewind ring's):
//
//   state.CaptureMoment(vazeze, &moment, nullptr);   // the state, its ROM as paged, the moment
//   Restore(vazeze, state); moment.Apply(vazeze);    // later: the same machine again

#include <vector>

#include "base/LoadError.h"
#include "board/Memory.h"
#include "tape/Tape.h"

class eVazeze;

namespace xSnapshot
{
// Everything of a state but its RAM: small enough to keep many of (the rewind ring does).
struct eRegisters
{
	word af = 0, bc = 0, de = 0, hl = 0;
	word alt_af = 0, alt_bc = 0, alt_de = 0, alt_hl = 0;
	word ix = 0, iy = 0, sp = 0, pc = 0;
	byte i = 0, r_low = 0, r_hi = 0;
	byte im = 0, iff1 = 0, iff2 = 0;
	byte border = 0;	   // written to port FE as it stands
	bool pc_on_stack = false; // 48K SNA: PC is popped at load
	bool write_7ffd = false;  // a 128K state: port_7ffd goes to port 7FFD
	byte port_7ffd = 0;	   // RAM page at C000 (bits 0-2), shadow screen (3), ROM bit (4), lock (5)
	int rom = ROM_48;	   // the page mapped into slot 0 at the end (ROM_SERVICE: its pair stays in)
	bool mode48 = false;	   // Capture: the machine was in 48K mode
};

// The processor's halt, address latch, frame T-state and pending EI, the ULA's flash phase and
// the tape's position: what no snapshot file holds.
struct eMoment
{
	byte halted = 0;
	word memptr = 0;
	int t = 0, ei_at = 0;
	int flash = 0;
	eTape::ePosition tape;

	// Lays the moment over a machine whose state was just put back.
	void Apply(eVazeze* vazeze) const;
};

struct eState : eRegisters
{
	static constexpr int RAM_PAGES = 8;
	static constexpr int PAGE_SIZE = eMemory::PAGE_SIZE;

	// The page's bytes for filling; the page is then part of the state. The pages' memory
	// is taken only then, so that parsing a file that is refused early costs nothing.
	byte* Ram(int page)
	{
		if(ram.empty())
			ram.resize(RAM_PAGES * PAGE_SIZE);
		loaded |= byte(1 << page);
		return ram.data() + page * PAGE_SIZE;
	}
	// A page that is not part of the state reads as zeros.
	const byte* Ram(int page) const { return Loaded(page) ? ram.data() + page * PAGE_SIZE : NoPage(); }
	bool Loaded(int page) const { return loaded & (1 << page); }

	// Puts the state into a machine that has just been reset.
	void Apply(eVazeze* vazeze) const;
	// Takes the running machine's state with every RAM page; false when slot 3 shows no
	// RAM page (which no snapshot can describe).
	bool Capture(eVazeze* vazeze, eLoadError* why);
	// Capture but for the RAM, which stays as it is (for a caller that keeps it itself).
	bool CaptureRegisters(eVazeze* vazeze, eLoadError* why);
	// CaptureRegisters, with the ROM as it is paged (also the 128K editor or the service ROM,
	// which snapshot files cannot name), and the machine's moment.
	bool CaptureMoment(eVazeze* vazeze, eMoment* moment, eLoadError* why);

private:
	static const byte* NoPage()
	{
		static const byte zeros[PAGE_SIZE] = {};
		return zeros;
	}

	std::vector<byte> ram;
	byte loaded = 0; // bit n: RAM page n is part of the state
};
} // namespace xSnapshot
