#pragma once
// SZX snapshots ("ZXST"): an 8-byte header (magic, version 1.x, machine id, flags), then
// chunks of a 4-byte id and a 32-bit length that counts the data after those 8 bytes.
// Read: CRTR (creator), Z80R (registers with MEMPTR, the halt and EI flags and the T-state
// within the frame), SPCR (border, the last 7FFD write with its paging lock), RAMP (16K
// pages, raw or zlib-compressed), AY (selected register and the register file); every
// other chunk is skipped by its length. Written: CRTR, Z80R, SPCR, compressed RAMP pages
// (5, 2, 0 in 48K mode, 0-7 otherwise), AY, KEYB and JOY (the Kempston joystick). The creator's private data of our own
// files keeps whether TR-DOS was paged in, which no standard chunk of a Pentagon holds.
//
//   eSzx szx;
//   ParseSzx(data, size, &szx, &why);   // checks everything, changes no machine
//   ApplySzx(vazeze, szx);               // resets the machine into the state
//   CaptureSzx(vazeze, &szx, &why); WriteSzx(szx);

#include <cstddef>
#include <vector>

#include "base/LoadError.h"
#include "snapshot/State.h"

class eVazeze;

namespace xSnapshot
{
// What an SZX file holds beyond a plain state.
struct eSzx
{
	eState state;
	word memptr = 0;
	int frame_tact = 0; // the processor's T-state within the frame
	bool halted = false;
	bool ei_last = false; // the last instruction was EI: no interrupt before the next one
	bool has_ay = false;
	byte ay_selected = 0;
	byte ay[16] = {};
};

bool ParseSzx(const byte* data, size_t size, eSzx* szx, eLoadError* why);
bool CaptureSzx(eVazeze* vazeze, eSzx* szx, eLoadError* why);
std::vector<byte> WriteSzx(const eSzx& szx);
// Resets the machine, puts the state in and closes a frame for the devices.
void ApplySzx(eVazeze* vazeze, const eSzx& szx);
} // namespace xSnapshot
