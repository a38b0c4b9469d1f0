#pragma once
// eVazeze: the emulated computer as one object, a Spectrum 128 with Pentagon timing
// (320 lines of 224 T-states, a 32 T-state interrupt pulse, no contention). It owns the
// processor, the memory and the device table, builds them in a fixed order and runs the
// machine one frame at a time:
//
//   eVazeze machine;          // built and reset
//   machine.Update();         // one frame: FrameStart, the processor, FrameUpdate, FrameEnd
//   machine.Reset();          // processor, then every device in id order
//
// T() counts the T-states of all completed frames and is never reset; a device that
// measures time across frames (tape, floppy controller) takes T() plus the frame-relative
// T-state the processor passes to it.

#include "machine/Devices.h"

namespace xZ80
{
class eZ80;
}
class eMemory;

class eVazeze
{
public:
	static constexpr int FRAME_TACTS = 71680;
	static constexpr int INT_LENGTH = 32;

	eVazeze();
	virtual ~eVazeze();
	eVazeze(const eVazeze&) = delete;
	eVazeze& operator=(const eVazeze&) = delete;

	void Update();
	void Reset();
	// Turns port 7FFD off (48K mode) or on for every device that decodes it and rebuilds
	// the port tables. Nothing is reset: the next reset selects the ROM of the mode.
	void Mode48k(bool on);
	// Brings the 128K editor / 48K BASIC pair in the way the service ROM's BASIC entries do:
	// TR-DOS paged in through port 7FFD, then left by running from RAM, which leaves 48K
	// BASIC in and the ROM device knowing it. Port 7FFD then reads 0x10: write it again
	// for other paging. Nothing changes in 48K mode, where 48K BASIC is always in.
	void EnterBasicRoms();

	xZ80::eZ80* CPU() const { return cpu; }
	eMemory* Memory() const { return memory; }
	eDevices& Devices() { return devices; }
	template<class T> T* Device(eDeviceId id) const { return devices.Get<T>(id); }
	std::uint64_t T() const { return t; }

private:
	xZ80::eZ80* cpu = nullptr;
	eMemory* memory = nullptr;
	eDevices devices;
	int frame_tacts = FRAME_TACTS;
	int int_length = INT_LENGTH;
	std::uint64_t t = 0;
};
