#pragma once
// eProcessorRig: the processor on a bare machine, for the tests and benchmarks of the
// processor itself. The memory is RAM in all four slots (slot 0 too, so programs may be
// placed and may write anywhere); the ROM device runs in 48K mode, where it decodes no port
// 7FFD, so nothing pages a ROM over that RAM; the ULA is there because the processor brings
// its picture up to date before writes into the screen; the tape's slot holds a device of
// the caller's own (a port probe, a BDOS), which gets the port accesses it decodes.

#include <initializer_list>
#include <vector>

#include "board/Devices.h"
#include "board/Memory.h"
#include "board/Rom.h"
#include "board/Ula.h"
#include "z80/Z80.h"

namespace xTest
{
class eProcessorRig
{
public:
	// Takes `device` over; the processor's frame is `frame_length` T-states.
	eProcessorRig(eDevice* device, int frame_length);
	~eProcessorRig();
	eProcessorRig(const eProcessorRig&) = delete;
	eProcessorRig& operator=(const eProcessorRig&) = delete;

	void Poke(word address, const std::vector<byte>& bytes);
	void Poke(word address, std::initializer_list<byte> bytes) { Poke(address, std::vector<byte>(bytes)); }
	// Every byte of the 64 KiB set to `value`.
	void Fill(byte value);

	eMemory memory;
	eDevices devices;
	eRom* rom = nullptr;
	eUla* ula = nullptr;
	xZ80::eZ80* cpu = nullptr;
};
} // namespace xTest
