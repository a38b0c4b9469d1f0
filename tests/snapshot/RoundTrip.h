#pragma once
// The whole-machine round trip through an SNA file (or one of another type), for any
// running machine:
//
//   ExpectSnaRoundTrip(headless);   // after the machine has run for a while
//
// The machine is stored, the file is loaded into a fresh machine of the same mode, and the
// registers, the RAM, the memory map, the border and the screen page must have come across;
// then both machines run on and must draw the same pictures frame after frame. The file
// keeps neither the T-state within the frame nor the ULA's flash phase, so the fresh machine
// is brought to the original's T-state and flash phase before the load. The flash phase
// follows the number of finished frames, which assumes the original machine has loaded no
// snapshot itself. No key may be held in the original when it is stored.

#include <gtest/gtest.h>

#include <cstring>

#include "snapshot/Snapshot.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tools/runner/Headless.h"

namespace xTest
{
inline void ExpectSnaRoundTrip(xTools::eHeadless& original, int frames = 100, const char* type = "sna")
{
	eVazeze& a = original.Machine();
	const bool mode48 = a.Device<eRom>(DEVICE_ROM)->Mode48k();
	eTempDir dir;
	const std::string file = dir.File((std::string("round-trip.") + type).c_str());
	ASSERT_TRUE(xSnapshot::Store(&a, file.c_str()));
	const std::vector<byte> data = ReadBytes(file);

	xTools::eHeadless copy(mode48);
	eVazeze& b = copy.Machine();
	// The load finishes one frame of its own: lead so that both have finished as many frames
	// modulo the 30-frame flash cycle.
	const int cycle = 2 * eUla::FLASH_FRAMES;
	const int finished = int(a.T() / eVazeze::FRAME_TACTS % cycle);
	copy.RunFrames((finished - 1 + cycle) % cycle);
	b.CPU()->t = a.CPU()->t;
	ASSERT_TRUE(xSnapshot::Load(&b, type, data.data(), data.size()));

	const eMachinePicture was = eMachinePicture::Of(a), is = eMachinePicture::Of(b);
	ExpectSameRegistersAndMap(is, was);
	for(int page = 0; page < 8; ++page)
	{
		const bool kept = !mode48 || page == 5 || page == 2 || RAM_0 + page == was.slots[3];
		if(kept)
		{
			EXPECT_EQ(std::memcmp(RamPage(a, page), RamPage(b, page), PAGE), 0) << "RAM page " << page;
		}
	}
	for(int f = 0; f < frames; ++f)
	{
		original.RunFrames(1);
		copy.RunFrames(1);
		const byte* pa = a.Device<eUla>(DEVICE_ULA)->Screen();
		const byte* pb = b.Device<eUla>(DEVICE_ULA)->Screen();
		const byte* diff = std::mismatch(pa, pa + eUla::SCREEN_SIZE, pb).first;
		ASSERT_EQ(diff, pa + eUla::SCREEN_SIZE) << "frame " << f + 1 << " after the load differs first at pixel ("
												<< (diff - pa) % eUla::WIDTH << ", " << (diff - pa) / eUla::WIDTH << ")";
	}
	EXPECT_EQ(eRegisters::Of(*b.CPU()), eRegisters::Of(*a.CPU())) << "after " << frames << " frames";
	EXPECT_EQ(b.Device<eRom>(DEVICE_ROM)->Page(), a.Device<eRom>(DEVICE_ROM)->Page()) << "after " << frames << " frames";
}
} // namespace xTest
