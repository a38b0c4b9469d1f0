/*
 * Builds a processor and its devices around flat RAM, which tests then write through the memory's
 * own WriteByte.
 */
#include "tests/support/ProcessorRig.h"

namespace xTest
{
eProcessorRig::eProcessorRig(eDevice* device, int frame_length)
{
	rom = new eRom(&memory);
	rom->Mode48k(true);
	devices._Add(DEVICE_ROM, rom);
	ula = new eUla(&memory);
	devices._Add(DEVICE_ULA, ula);
	devices._Add(DEVICE_TAPE, device);
	devices.Init();
	// Mapped after Init, so that RAM has the last word in every slot.
	for(int slot = 0; slot < eMemory::SLOT_COUNT; ++slot)
		memory.MapWritableForTest(slot, RAM_0 + slot);
	cpu = new xZ80::eZ80(&memory, &devices, frame_length);
}

eProcessorRig::~eProcessorRig()
{
	delete cpu;
}

void eProcessorRig::Poke(word address, const std::vector<byte>& bytes)
{
	for(byte b : bytes)
		memory.WriteByte(address++, b);
}

void eProcessorRig::Fill(byte value)
{
	// The counter is an int because a word would wrap to 0 and never reach 10000h.
	for(int a = 0; a < 0x10000; ++a)
		memory.WriteByte(word(a), value);
}
} // namespace xTest
