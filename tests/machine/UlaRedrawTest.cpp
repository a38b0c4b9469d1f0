// Drawing only what changed against drawing everything: two ULAs see the same memory writes
// racing the beam, border and screen page changes, resets, flash phase changes and memory
// replaced between frames (as a snapshot load does), and must show the same picture after
// every frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "board/Devices.h"
#include "board/Memory.h"
#include "board/Ula.h"

namespace
{
// A ULA on its own device table with its own memory.
struct eUlaBox
{
	explicit eUlaBox(bool full)
	{
		ula = new eUla(&memory);
		devices._Add(DEVICE_ULA, ula);
		devices.Init();
		ula->FullRedraw(full);
		for(int page : {RAM_5, RAM_7})
			std::memset(memory.PagePtr(page), 0, eMemory::PAGE_SIZE);
	}
	void Write(int page, int offset, byte value, int tact)
	{
		// As the processor does: the picture catches up before a write into the page shown.
		if(page == ula->ScreenPage() && ula->BeamTact() < tact)
			ula->UpdateRay(tact);
		memory.PagePtr(page)[offset] = value;
	}
	eMemory memory;
	eDevices devices;
	eUla* ula;
};

struct eUlaPair
{
	eUlaBox fast {false};
	eUlaBox full {true};
	template<class Fn> void Both(Fn fn)
	{
		fn(fast);
		fn(full);
	}
	testing::AssertionResult FrameEnd(int frame)
	{
		Both([](eUlaBox& b) { b.ula->FrameUpdate(); });
		const byte* a = fast.ula->Screen();
		const byte* b = full.ula->Screen();
		for(int i = 0; i < eUla::SCREEN_SIZE; ++i)
		{
			if(a[i] != b[i])
				return testing::AssertionFailure() << "frame " << frame << ": pixel " << i % eUla::WIDTH << ","
												   << i / eUla::WIDTH << " is " << int(a[i]) << ", not " << int(b[i]);
		}
		return testing::AssertionSuccess();
	}
};
} // namespace

// Values from a small set, so that a byte often gets back the value it was drawn from, and
// offsets over pixels and attributes of both screen pages.
TEST(UlaRedraw, SameAsDrawingEverything)
{
	eUlaPair pair;
	std::mt19937 random(77);
	const byte values[] = {0x00, 0xFF, 0x81, 0x38, 0xB8, 0x47, 0xC7};
	for(int frame = 0; frame < 400; ++frame)
	{
		int tact = 0;
		const int events = int(random() % 60);
		for(int e = 0; e < events; ++e)
		{
			tact += int(random() % 2400);
			const int kind = int(random() % 10);
			if(kind < 7)
			{
				const int page = random() % 4 ? RAM_5 : RAM_7;
				const int offset = random() % 3 ? int(random() % 6144) : 6144 + int(random() % 768);
				const byte value = values[random() % 7];
				pair.Both([&](eUlaBox& b) { b.Write(page, offset, value, tact); });
			}
			else if(kind < 9)
			{
				const byte colour = byte(random() % 8);
				pair.Both([&](eUlaBox& b) { b.devices.Out(0x00FE, colour, tact); });
			}
			else
			{
				const byte page = random() % 2 ? 0x08 : 0x00;
				pair.Both([&](eUlaBox& b) { b.devices.Out(0x7FFD, page, tact); });
			}
		}
		ASSERT_TRUE(pair.FrameEnd(frame));
		if(frame % 50 == 49)
			pair.Both([](eUlaBox& b) { b.ula->Reset(); });
		if(frame % 70 == 69)
		{
			// Memory replaced between frames, as a snapshot load replaces it.
			const unsigned seed = random();
			pair.Both([seed](eUlaBox& b) {
				std::mt19937 fill(seed);
				for(int page : {RAM_5, RAM_7})
				{
					for(int i = 0; i < eUla::SCREEN_BYTES; ++i)
						b.memory.PagePtr(page)[i] = byte(fill());
				}
			});
		}
	}
}

// A picture that stays still is still right after the flash phase has turned several times:
// flashing characters swap, the others stay.
TEST(UlaRedraw, StillPictureFollowsTheFlashPhase)
{
	eUlaPair pair;
	pair.Both([](eUlaBox& b) {
		byte* page = b.memory.PagePtr(RAM_5);
		for(int i = 0; i < 6144; ++i)
			page[i] = byte(i * 7);
		for(int i = 0; i < 768; ++i)
			page[6144 + i] = byte(i % 3 ? 0x38 : 0xB9);
	});
	for(int frame = 0; frame < 4 * eUla::FLASH_FRAMES + 1; ++frame)
		ASSERT_TRUE(pair.FrameEnd(frame));
}

// A frame the beam runs through in one go is skipped whole while it would look as the last;
// every change made between such frames (or before the beam reaches the picture) must still
// show. Each change comes every fourth frame of a still screen, so that the frames between
// are skipped and flash phases turn over both.
TEST(UlaRedraw, WholeFramesAreSkippedOnlyWhileNothingChanged)
{
	constexpr int TOP = 100; // before the first visible line
	struct eCase
	{
		const char* what;
		void (*change)(eUlaBox& b, int n);
	} cases[] = {
		{"a pixel byte written", [](eUlaBox& b, int n) { b.Write(RAM_5, 2000 + n, byte(0x55 + n), TOP); }},
		{"an attribute written", [](eUlaBox& b, int n) { b.Write(RAM_5, 6144 + 300 + n, byte(0x0F + n), TOP); }},
		{"a byte written after the last visible line",
			[](eUlaBox& b, int n) { b.Write(RAM_5, 4000, byte(n * 3 + 1), 70000); }},
		{"the border changed", [](eUlaBox& b, int n) { b.devices.Out(0x00FE, byte(n % 8), TOP); }},
		{"the screen page switched", [](eUlaBox& b, int n) { b.devices.Out(0x7FFD, n % 2 ? 0x08 : 0x00, TOP); }},
		{"the hidden page written", [](eUlaBox& b, int n) { b.Write(RAM_7, 10 + n, 0xAA, TOP); }},
		{"memory replaced behind the beam's back",
			[](eUlaBox& b, int n) { b.memory.PagePtr(RAM_5)[n * 7] ^= 0x18; }},
		{"a flashing attribute written", [](eUlaBox& b, int n) { b.Write(RAM_5, 6144 + n, 0xB9, TOP); }},
		{"flash taken away again", [](eUlaBox& b, int n) { b.Write(RAM_5, 6144 + n, n % 2 ? 0xB9 : 0x39, TOP); }},
		{"a picture put back", [](eUlaBox& b, int n) {
			 std::vector<byte> picture(eUla::SCREEN_SIZE, byte(n % 16));
			 b.ula->Picture(picture.data());
		 }},
		{"a byte shown changed and put back behind the beam", [](eUlaBox& b, int n) {
			 // Paper line 0 holds offsets 0-31; the beam shows them this frame and the old
			 // value comes back once it has passed.
			 const byte old = b.memory.PagePtr(RAM_5)[n];
			 b.Write(RAM_5, n, byte(~old), TOP);
			 b.Write(RAM_5, n, old, eUla::PAPER_TACT + 10 * eUla::LINE_TACTS);
		 }},
		{"port FF read in the paper", [](eUlaBox& b, int) {
			 byte value = 0;
			 b.ula->PortRead(0x00FF, &value, eUla::PAPER_TACT + 50 * eUla::LINE_TACTS);
		 }},
	};
	for(const eCase& c : cases)
	{
		eUlaPair pair;
		pair.Both([](eUlaBox& b) {
			byte* page = b.memory.PagePtr(RAM_5);
			for(int i = 0; i < eUla::SCREEN_BYTES; ++i)
				page[i] = byte(i < 6144 ? i * 13 : 0x38 + i % 7);
			std::memset(b.memory.PagePtr(RAM_7), 0x47, eUla::SCREEN_BYTES);
		});
		// The picture serial, by which the display skips a still picture, changes with every
		// picture that differs from the one before.
		std::vector<byte> before(pair.fast.ula->Screen(), pair.fast.ula->Screen() + eUla::SCREEN_SIZE);
		std::uint64_t serial = pair.fast.ula->PictureSerial();
		int still = 0; // frames the serial stayed
		for(int frame = 0; frame < 5 * eUla::FLASH_FRAMES; ++frame)
		{
			if(frame % 4 == 3)
				pair.Both([&](eUlaBox& b) { c.change(b, frame / 4); });
			ASSERT_TRUE(pair.FrameEnd(frame)) << c.what;
			const byte* now = pair.fast.ula->Screen();
			const bool changed = std::memcmp(now, before.data(), eUla::SCREEN_SIZE) != 0;
			ASSERT_TRUE(!changed || pair.fast.ula->PictureSerial() != serial) << c.what << ": frame " << frame;
			still += pair.fast.ula->PictureSerial() == serial;
			serial = pair.fast.ula->PictureSerial();
			before.assign(now, now + eUla::SCREEN_SIZE);
		}
		EXPECT_GT(still, 0) << c.what << ": a still frame keeps the serial";
	}
}

// A display that keeps the serial of what it showed must not mistake another machine's
// picture, or one put back between frames (a rewind), for the one it has.
TEST(UlaRedraw, PictureSerialsDifferBetweenUlasAndChangeWithAPicturePutBack)
{
	eUlaBox a{false}, b{false};
	for(int frame = 0; frame < 3; ++frame)
	{
		a.ula->FrameUpdate();
		b.ula->FrameUpdate();
		EXPECT_NE(a.ula->PictureSerial(), b.ula->PictureSerial());
	}
	const std::uint64_t shown = a.ula->PictureSerial();
	const std::vector<byte> picture(eUla::SCREEN_SIZE, 3);
	a.ula->Picture(picture.data());
	EXPECT_NE(a.ula->PictureSerial(), shown);
}
