// The floppy controller driven by random port accesses at random times against a random
// disk. The input: one byte picking the image format, two bytes of image length, the image,
// then accesses of four bytes each: port selector, value, and a 16-bit time step.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "disk/WD1793.h"
#include "machine/Rom.h"
#include "machine/Vazeze.h"
#include "z80/Z80.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if(size < 3)
		return 0;
	static eVazeze* machine = nullptr;
	if(!machine)
	{
		machine = new eVazeze;
		machine->CPU()->halted = 1; // the processor stands still; only the input touches ports
		machine->CPU()->iff1 = 0;
	}
	eVazeze& m = *machine;
	m.Devices().Out(0x7FFD, 0x10, 0);
	eWD1793* fdc = m.Device<eWD1793>(DEVICE_WD1793);
	const size_t image = std::min<size_t>(size - 3, data[1] | data[2] << 8);
	static const char* const types[3] = {"trd", "scl", "fdi"};
	eLoadError why;
	fdc->Open(types[data[0] % 3], data[0] >> 2, data + 3, unsigned(image), &why);
	static const word ports[8] = {0x1F, 0x3F, 0x5F, 0x7F, 0xFF, 0x1F, 0x7F, 0xFF};
	int tact = 0;
	for(size_t i = 3 + image; i + 4 <= size; i += 4)
	{
		const word port = ports[data[i] & 7];
		// Steps up to about 1.9 s, more often short ones as a transfer would take.
		const int step = (data[i + 2] | data[i + 3] << 8) << (data[i] >> 6) * 2;
		tact += step;
		while(tact >= eVazeze::FRAME_TACTS)
		{
			m.Update();
			tact -= eVazeze::FRAME_TACTS;
		}
		if(data[i] & 0x08)
			m.Devices().In(port, tact);
		else
			m.Devices().Out(port, data[i + 1], tact);
	}
	return 0;
}
