#pragma once
// eCpmMachine: the processor alone with 64 KiB of RAM and just enough CP/M to run the
// instruction exercisers: a program loaded at 0100h, BDOS at 0005h with function 2 (print
// the character in E) and 9 (print the $-terminated string at DE), and the end of the
// program detected as its jump to 0000h. Used by the conformance test and the benchmark.
//
// BDOS is a JP to F000h, where an OUT (FFh),A hands the call to a small device of the device
// table and a RET returns; 0006h thus also tells the program that memory ends at F000h.
// 0000h holds DI; HALT, which stops the processor for good. The machine runs whole frames
// as the emulator does (FrameStart, Update, FrameUpdate, FrameEnd), but requests no
// interrupt: CP/M has no interrupt source, and the exercisers enable interrupts after each
// test while their stack pointer may point into the memory under test.

#include <cstdint>
#include <string>

#include "tests/support/ProcessorRig.h"

namespace xTest
{
class eCpmMachine
{
public:
	static constexpr int FRAME = 71680;
	static constexpr word BDOS = 0xF000;

	eCpmMachine();

	// The exerciser `name` (zexdoc.com, zexall.com): in $ZORVEXA_ZEX_DIR, else in z80/ of the
	// shared test data; empty when it is not there.
	static std::string ExerciserFile(const char* name);

	// Loads a .com program and resets the processor to run it; false when it cannot be read.
	bool Load(const std::string& path);
	// One emulated frame; false once the program has ended. Without `picture` the ULA does
	// not draw the frame (the exerciser never writes its screen): the processor alone.
	bool Frame(bool picture = true);
	// Runs until the program ends or `max_tacts` have passed; true when it ended.
	bool Run(std::uint64_t max_tacts);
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

	void Call();

	eProcessorRig rig;
	xZ80::eZ80* cpu;
	std::string output;
	std::uint64_t tacts = 0;
};
} // namespace xTest
