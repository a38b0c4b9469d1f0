/*
 * Runs a CP/M program on a bare processor and gathers what it prints. Load lays out memory and
 * clears the counters; Frame then advances the machine, and the program's OUT at F000h reaches
 * Call, which adds to the output.
 */
#include "tests/support/CpmMachine.h"

#include <cstdio>

#include "tests/support/TestData.h"

namespace xTest
{
eCpmMachine::eCpmMachine() : rig(new eBdos(this), FRAME), cpu(rig.cpu)
{
}

std::string eCpmMachine::ExerciserFile(const char* name)
{
	return SuiteFile("ZORVEXA_ZEX_DIR", "z80", name);
}

bool eCpmMachine::Load(const std::string& path)
{
	FILE* file = std::fopen(path.c_str(), "rb");
	if(!file)
		return false;
	std::vector<byte> program(0xF000 - 0x100);
	program.resize(std::fread(program.data(), 1, program.size(), file));
	std::fclose(file);
	if(program.empty())
		return false;
	rig.Fill(0);
	rig.Poke(0x100, program);
	rig.Poke(0, {0xF3, 0x76, 0, 0, 0, 0xC3, byte(BDOS), byte(BDOS >> 8)}); // DI; HALT; JP BDOS
	rig.Poke(BDOS, {0xD3, 0xFF, 0xC9}); // OUT (FFh),A; RET
	cpu->Reset();
	cpu->pc = 0x100;
	cpu->sp = BDOS;
	cpu->t = 0;
	output.clear();
	tacts = 0;
	return true;
}

bool eCpmMachine::Frame(bool picture)
{
	if(Finished())
		return false;
	rig.devices.FrameStart();
	cpu->Update(0);
	if(picture)
		rig.devices.FrameUpdate();
	rig.devices.FrameEnd(dword(FRAME + cpu->t));
	tacts += FRAME;
	return true;
}

bool eCpmMachine::Run(std::uint64_t max_tacts)
{
	// Time is counted in whole frames, so the limit can be overrun: 100000 gives two frames,
	// 143360 T-states.
	while(tacts < max_tacts && Frame())
	{
	}
	return Finished();
}

void eCpmMachine::Call()
{
	if(cpu->c == 2)
		output += char(cpu->e);
	else if(cpu->c == 9)
	{
		// The stop at F000h ends a string without a $, even when DE starts above it, because the
		// address wraps round.
		for(word a = cpu->de; rig.memory.ReadByte(a) != '$' && a != BDOS; ++a)
			output += char(rig.memory.ReadByte(a));
	}
}
} // namespace xTest
