#pragma once
// eCpmMachine: the processor alone with 64 KiB of RAM and just enough CP/M to run the
// instruction exercisers: a program loaded at 0100h, BDOS at 0005h with function 2 (print
// the character in E) and 9 (print the $-terminated string at DE), and the end of the
// program detected as its jump to 0000h. Shared by the conformance test and the benchmark
// (included by relative path from both).
//
// BDOS is a JP to F000h, where an OUT (FFh),A hands the call to a small device of the device
// table and a RET returns; 0006h thus also tells the program that memory ends at F000h.
// 0000h holds DI; HALT, which stops the processor for good. The machine runs whole frames
// as the emulator does (FrameStart, Update, FrameUpdate, FrameEnd), but requests no
// interrupt: CP/M has no interrupt source, and the exercisers enable interrupts after each
// test while their stack pointer may point into the memory under test.

#include <cstdint>
#include <cstdio>
#include <string>

#include "machine/Devices.h"
#include "machine/Memory.h"
#include "machine/Rom.h"
#include "machine/Ula.h"
#include "z80/Z80.h"

namespace xTest
{
class eCpmMachine
{
public:
	static constexpr int FRAME = 71680;
	static constexpr word BDOS = 0xF000;

	eCpmMachine()
	{
		eRom* rom = new eRom(&memory);
		rom->Mode48k(true); // no port 7FFD: nothing may page ROM over the program
		devices._Add(DEVICE_ROM, rom);
		devices._Add(DEVICE_ULA, new eUla(&memory));
		bdos = new eBdos(this);
		devices._Add(DEVICE_TAPE, bdos);
		devices.Init();
		for(int slot = 0; slot < eMemory::SLOT_COUNT; ++slot)
			memory.MapWritableForTest(slot, RAM_0 + slot);
		cpu = new xZ80::eZ80(&memory, &devices, FRAME);
	}
	~eCpmMachine() { delete cpu; }
	eCpmMachine(const eCpmMachine&) = delete;
	eCpmMachine& operator=(const eCpmMachine&) = delete;

	// Loads a .com program and resets the processor to run it; false when it cannot be read.
	bool Load(const std::string& path)
	{
		FILE* file = std::fopen(path.c_str(), "rb");
		if(!file)
			return false;
		byte program[0xF000 - 0x100];
		const size_t size = std::fread(program, 1, sizeof(program), file);
		std::fclose(file);
		if(!size)
			return false;
		for(int a = 0; a < 0x10000; ++a)
			memory.WriteByte(word(a), 0);
		for(size_t n = 0; n < size; ++n)
			memory.WriteByte(word(0x100 + n), program[n]);
		const byte boot[] = {0xF3, 0x76, 0, 0, 0, 0xC3, byte(BDOS), byte(BDOS >> 8)};
		for(size_t n = 0; n < sizeof(boot); ++n)
			memory.WriteByte(word(n), boot[n]);
		const byte bdos_code[] = {0xD3, 0xFF, 0xC9}; // OUT (FFh),A; RET
		for(size_t n = 0; n < sizeof(bdos_code); ++n)
			memory.WriteByte(word(BDOS + n), bdos_code[n]);
		cpu->Reset();
		cpu->pc = 0x100;
		cpu->sp = BDOS;
		cpu->t = 0;
		output.clear();
		tacts = 0;
		return true;
	}
	// One emulated frame; false once the program has ended. Without `picture` the ULA does
	// not draw the frame (the exerciser never writes its screen): the processor alone.
	bool Frame(bool picture = true)
	{
		if(Finished())
			return false;
		devices.FrameStart();
		cpu->Update(0);
		if(picture)
			devices.FrameUpdate();
		devices.FrameEnd(dword(FRAME + cpu->t));
		tacts += FRAME;
		return true;
	}
	// Runs until the program ends or `max_tacts` have passed; true when it ended.
	bool Run(std::uint64_t max_tacts)
	{
		while(tacts < max_tacts && Frame())
		{
		}
		return Finished();
	}
	bool Finished() const { return cpu->halted && !cpu->iff1; }
	const std::string& Output() const { return output; }
	std::uint64_t Tacts() const { return tacts; }
	xZ80::eZ80* CPU() const { return cpu; }

private:
	class eBdos : public eDevice
	{
	public:
		explicit eBdos(eCpmMachine* owner) : owner(owner) {}
		dword PortAccess() const override { return PORT_WRITE; }
		bool DecodeWrite(word port) const override { return (port & 0xFF) == 0xFF; }
		void PortWrite(word, byte, int) override { owner->Call(); }

	private:
		eCpmMachine* owner;
	};

	void Call()
	{
		if(cpu->c == 2)
			output += char(cpu->e);
		else if(cpu->c == 9)
		{
			for(word a = cpu->de; memory.ReadByte(a) != '$' && a != BDOS; ++a)
				output += char(memory.ReadByte(a));
		}
	}

	eMemory memory;
	eDevices devices;
	eBdos* bdos = nullptr;
	xZ80::eZ80* cpu = nullptr;
	std::string output;
	std::uint64_t tacts = 0;
};
} // namespace xTest
