#pragma once
// Driving the AY chip from tests as the processor does, through its ports, and stepping it
// tick by tick.

#include <memory>

#include "sound/Ay.h"

namespace xTest
{
struct eAyProbe
{
	std::unique_ptr<eAY> ay = std::make_unique<eAY>();

	void Select(byte r) { ay->PortWrite(0xFFFD, r, 0); }
	void Write(byte r, byte value, int tact = 0)
	{
		Select(r);
		ay->PortWrite(0xBFFD, value, tact);
	}
	byte Read(byte r)
	{
		Select(r);
		return Read();
	}
	byte Read()
	{
		byte value = 0xFF;
		ay->PortRead(0xFFFD, &value, 0);
		return value;
	}
	// The first tact at which a write runs the chip up to tick `n` of the frame
	// (ticks = tact x 1038 / 16384, rounded down, and rising by at most one per tact).
	static int TactOfTick(dword n) { return int((std::uint64_t(n) * 16384 + 1037) / 1038); }
	// Runs the chip up to tick `n` of the current frame by a write to the I/O register 14,
	// which makes no sound: each call writes a value different from the last.
	void RunTo(dword n)
	{
		io_value ^= 1;
		Write(14, io_value, TactOfTick(n));
	}
	// Runs the chip up to tick `n` and gives the left level mixed there.
	int MixAfterTick(dword n)
	{
		RunTo(n);
		return ay->MixLeft();
	}

	byte io_value = 0;
};
} // namespace xTest
