/*
 * Wires memory, devices, clock and processor into one machine, runs it frame by frame, and changes
 * ROMs by writing port 7FFD through the device table as a program would. The tape reports each
 * start and stop to TapeMoved, which chooses the processor's step hook.
 */
#include "machine/Vazeze.h"

#include "board/Memory.h"
#include "board/Ram.h"
#include "board/Rom.h"
#include "board/Ula.h"
#include "disk/WD1793.h"
#include "machine/KempstonJoy.h"
#include "machine/KempstonMouse.h"
#include "machine/KeyboardMatrix.h"
#include "sound/Ay.h"
#include "sound/Beeper.h"
#include "tape/FastTapeEmul.h"
#include "tape/LoopSkipper.h"
#include "tape/Tape.h"
#include "z80/Z80.h"

eVazeze::eVazeze()
{
	memory = new eMemory;
	eRom* rom = new eRom(memory);
	devices._Add(DEVICE_ROM, rom);
	devices._Add(DEVICE_RAM, new eRam(memory));
	devices._Add(DEVICE_ULA, new eUla(memory));
	devices._Add(DEVICE_KEYBOARD, new eKeyboard);
	devices._Add(DEVICE_KEMPSTON_JOY, new eKempstonJoy);
	devices._Add(DEVICE_KEMPSTON_MOUSE, new eKempstonMouse);
	devices._Add(DEVICE_BEEPER, new eBeeper);
	devices._Add(DEVICE_AY, new eAY);
	devices._Add(DEVICE_WD1793, new eWD1793(&clock, rom));
	eTape* tape = new eTape(&clock, rom);
	tape->OnMotion([this](bool playing) { TapeMoved(playing); });
	devices._Add(DEVICE_TAPE, tape);
	// Runs after the last _Add so that the port tables cover every device.
	devices.Init();
	cpu = new xZ80::eZ80(memory, &devices, frame_tacts);
	cpu->Reset();
	devices.Reset();
}

eVazeze::~eVazeze()
{
	// `devices` is a member and is destroyed after this body, so a device's destructor must not
	// use the processor or the memory.
	SAFE_DELETE(cpu);
	SAFE_DELETE(memory);
}

void eVazeze::Update()
{
	devices.FrameStart();
	cpu->Update(int_length);
	CloseFrame();
	// The clock moves only after FrameEnd: until then, frame-relative times still count from the
	// start of this frame.
	clock.Advance(frame_tacts);
	Device<eTape>(DEVICE_TAPE)->ClockMoved();
	fast_loading = cpu->step_hook == FastTapeEmul && Device<eTape>(DEVICE_TAPE)->Heeded();
}

void eVazeze::CloseFrame()
{
	// With 71680 T-states in a frame and cpu->t at 5, the frame ended at 71685.
	const dword frame_end = dword(frame_tacts + cpu->t);
	devices.FrameUpdate();
	devices.FrameEnd(frame_end);
}

void eVazeze::TapeMoved(bool playing)
{
	// The tape stops while the machine is being built, before the processor exists.
	if(!cpu)
		return;
	if(!playing)
		cpu->step_hook = nullptr;
	else
		cpu->step_hook = fast_tape ? FastTapeEmul : SkipLoopsHook;
	// True at once on a fast start; the end of the next frame also asks whether the tape is
	// heeded.
	fast_loading = cpu->step_hook == FastTapeEmul;
}

void eVazeze::Reset()
{
	cpu->Reset();
	devices.Reset();
}

void eVazeze::Mode48k(bool on)
{
	Device<eRom>(DEVICE_ROM)->Mode48k(on);
	Device<eRam>(DEVICE_RAM)->Mode48k(on);
	Device<eUla>(DEVICE_ULA)->Mode48k(on);
	// The port tables hold the decoders' earlier answers, so they are rebuilt once the mode has
	// changed.
	devices.Init();
}

void eVazeze::ResetInto128kEditor()
{
	Reset();
	EnterBasicRoms();
	devices.Out(0x7FFD, 0x00, cpu->t);
}

void eVazeze::ResetInto48kBasic()
{
	Reset();
	EnterBasicRoms();
	// Bit 4 keeps 48K BASIC selected and bit 5 locks the paging, so this has to be the last write
	// to the port.
	devices.Out(0x7FFD, 0x30, cpu->t);
}

void eVazeze::ResetIntoTrDos()
{
	Reset();
	devices.Out(0x7FFD, 0x10, 0);
	eRom* rom = Device<eRom>(DEVICE_ROM);
	if(rom->Page() == ROM_48)
		rom->TrDosSwitch(0x3D00);
}

void eVazeze::EnterBasicRoms()
{
	devices.Out(0x7FFD, 0x10, cpu->t);
	// 0x4000 is the first address above the ROM and stands for a fetch from RAM.
	Device<eRom>(DEVICE_ROM)->TrDosSwitch(0x4000);
}
