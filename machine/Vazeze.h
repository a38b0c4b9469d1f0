#pragma once
// eVazeze: the emulated computer as one object, a Spectrum 128 with Pentagon timing
// (320 lines of 224 T-states, a 32 T-state interrupt pulse, no contention). It owns the
// processor, the memory and the device table, builds them in a fixed order and runs the
// machine one frame at a time:
//
//   eVazeze machine;          // built and reset
//   machine.Update();         // one frame: FrameStart, the processor, FrameUpdate, FrameEnd
//   machine.Reset();          // processor, then every device in id order
//   machine.ResetInto48kBasic();   // or the service menu, the 128K editor, TR-DOS
//
// T() counts the T-states of all completed frames and is never reset; a device that
// measures time across frames (tape, floppy controller) is given the clock (eTactClock) and takes
// its T() plus the frame-relative T-state the processor passes to it (the tape is told when
// the clock moves, for the frame-relative time of its next edge). The devices know the
// clock, the memory and the ROM device they are given, never the machine: the tape recorder
// tells the machine that it started or stopped, and the machine puts fast loading on the
// processor while a tape plays with it on (FastTape).

#include "board/TactClock.h"
#include "board/Devices.h"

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

	// One frame: every device's FrameStart, the processor's frame, then CloseFrame; the
	// clock grows by the frame.
	void Update();
	// Ends the frame the devices are in at the processor's T-state: the ULA finishes the
	// picture, and FrameEnd gets frame length + overrun, where the frame really ended. Update
	// calls it after the processor's frame; a snapshot load after setting up a new state.
	void CloseFrame();
	void Reset();
	// Turns port 7FFD off (48K mode) or on for every device that decodes it and rebuilds
	// the port tables. Nothing is reset: the next reset selects the ROM of the mode.
	void Mode48k(bool on);

	// Resets into one of the machine's systems, the way the service ROM's menu enters them,
	// so that the ROM device knows which ROM is in and later writes to port 7FFD page as on
	// the real machine. In 48K mode, where port 7FFD reaches no device, all but TR-DOS leave
	// 48K BASIC in.
	//
	//   eWD1793* fdc = machine.Device<eWD1793>(DEVICE_WD1793);
	//   if(fdc->Open("trd", 0, data, size) && fdc->BootExist(0))
	//       machine.ResetIntoTrDos();          // TR-DOS runs "boot"
	//
	// The service ROM's menu: a plain reset.
	void ResetIntoServiceMenu() { Reset(); }
	// The 128K editor's menu: the 128K editor / 48K BASIC pair entered, port 7FFD choosing
	// the editor, which starts over from address 0.
	void ResetInto128kEditor();
	// 48K BASIC: the pair entered (EnterBasicRoms) and the paging locked (port 7FFD written
	// with 0x30), as the 128K editor's own 48 BASIC entry leaves it.
	void ResetInto48kBasic();
	// TR-DOS at address 0: port 7FFD written with 0x10 pages TR-DOS in (in 48K mode the
	// interface's decoder does, as for a call into 3D00-3DFF). The decoder thus works from
	// the first instruction: TR-DOS running code in RAM pages 48K BASIC in, calls through
	// 3D00-3DFF page TR-DOS back.
	void ResetIntoTrDos();
	// Brings the 128K editor / 48K BASIC pair in the way the service ROM's BASIC entries do:
	// TR-DOS paged in through port 7FFD, then left by running from RAM, which leaves 48K
	// BASIC in and the ROM device knowing it. Port 7FFD then reads 0x10: write it again
	// for other paging. Nothing changes in 48K mode, where 48K BASIC is always in.
	void EnterBasicRoms();

	// Whether the tape loads fast from its next start on: the processor's step hook is then
	// FastTapeEmul while it plays, otherwise SkipLoopsHook (the same edges at the same times,
	// with less work for the host). Every stop of the tape clears the step hook.
	void FastTape(bool on) { fast_tape = on; }
	bool FastTape() const { return fast_tape; }
	// Whether the tape plays with fast loading and a program reads it: the shell then runs
	// the machine as fast as it can, silent, until the tape stops or is no longer read.
	// Known at every frame's end and at every start and stop of the tape.
	bool FastLoading() const { return fast_loading; }

	xZ80::eZ80* CPU() const { return cpu; }
	eMemory* Memory() const { return memory; }
	eDevices& Devices() { return devices; }
	template<class T> T* Device(eDeviceId id) const { return devices.Get<T>(id); }
	std::uint64_t T() const { return clock.T(); }
	const eTactClock& Clock() const { return clock; }

private:
	void TapeMoved(bool playing);

	xZ80::eZ80* cpu = nullptr;
	eMemory* memory = nullptr;
	eDevices devices;
	int frame_tacts = FRAME_TACTS;
	int int_length = INT_LENGTH;
	eTactClock clock;
	bool fast_tape = false;
	bool fast_loading = false;
};
