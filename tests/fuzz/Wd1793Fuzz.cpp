// The floppy controller driven by random port accesses at random times against a random
// disk. The input: one byte picking the image format and the drive, two bytes of image
// length, the image, then accesses of four bytes each: port selector, value, and a 16-bit
// time step taken first.
//
// Each input has a controller of its own (ControllerRig.h) and at most INPUT_TACTS of
// emulated time: enough for a restore from the last cylinder at the slowest step rate and
// a few searches after it, while each input still ends in a moment.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/ControllerRig.h"

namespace
{
constexpr int INPUT_TACTS = 3500000 * 4; // 4 s
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if(size < 3)
		return 0;
	xFuzz::eControllerRig rig(INPUT_TACTS);
	const size_t image = std::min<size_t>(size - 3, data[1] | data[2] << 8);
	static const char* const types[3] = {"trd", "scl", "fdi"};
	eLoadError why;
	rig.Fdc().Open(types[data[0] % 3], data[0] >> 2, data + 3, unsigned(image), &why);
	static const word ports[8] = {0x1F, 0x3F, 0x5F, 0x7F, 0xFF, 0x1F, 0x7F, 0xFF};
	for(size_t i = 3 + image; i + 4 <= size && rig.TimeLeft(); i += 4)
	{
		const word port = ports[data[i] & 7];
		// Steps up to about 1.2 s, more often short ones as a transfer would take.
		rig.Step((data[i + 2] | data[i + 3] << 8) << (data[i] >> 6) * 2);
		if(data[i] & 0x08)
			rig.In(port);
		else
			rig.Out(port, data[i + 1]);
	}
	return 0;
}
