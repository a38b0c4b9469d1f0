// Drawing only what changed against drawing everything: two ULAs see the same memory writes
// racing the beam, border and screen page changes, resets, flash phase changes and memory
// replaced between frames (as a snapshot load does), and must show the same picture after
// every frame.

#include <gtest/gtest.h>

#include <algorithm>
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
	// What the ULA tells a reader about each line holds against its picture and the last.
	testing::AssertionResult RowsAsTold()
	{
		const byte* now = ula->Screen();
		if(shown.empty())
			shown.assign(now, now + eUla::SCREEN_SIZE);
		for(int v = 0; v < eUla::HEIGHT; ++v)
		{
			const byte* row = now + v * eUla::WIDTH;
			const byte* before = shown.data() + v * eUla::WIDTH;
			const bool paper_line = eUla::IsPaperLine(v);
			bool border_changed = false, paper_changed = false;
			for(int x = 0; x < eUla::WIDTH; ++x)
			{
				const bool paper = paper_line && x >= 32 && x < 288;
				(paper ? paper_changed : border_changed) |= row[x] != before[x];
			}
			if(border_changed && ula->BorderSerial(v) == border_serials[v])
				return testing::AssertionFailure() << "line " << v << ": the border changed, its serial did not";
			if(paper_changed && ula->PaperSerial(v) == paper_serials[v])
				return testing::AssertionFailure() << "line " << v << ": the paper changed, its serial did not";
			border_serials[v] = ula->BorderSerial(v);
			paper_serials[v] = ula->PaperSerial(v);
			const eUla::eBorderLine* line = ula->BorderLine(v);
			if(!line)
				return testing::AssertionFailure() << "line " << v << ": no border runs after a frame";
			std::vector<byte> painted(row, row + eUla::WIDTH);
			int covered = 0;
			line->Stretches(paper_line, [&](int x, int end, byte c) {
				std::fill(painted.begin() + x, painted.begin() + end, c);
				covered += end - x;
			});
			for(int i = 1; i < line->count; ++i)
			{
				if(line->start[i] <= line->start[i - 1] || line->colour[i] == line->colour[i - 1])
					return testing::AssertionFailure() << "line " << v << ": runs not canonical at " << i;
			}
			if(covered != (paper_line ? 64 : eUla::WIDTH) || !std::equal(painted.begin(), painted.end(), row))
				return testing::AssertionFailure() << "line " << v << ": the runs do not give the border";
		}
		shown.assign(now, now + eUla::SCREEN_SIZE);
		return testing::AssertionSuccess();
	}

	eMemory memory;
	eDevices devices;
	eUla* ula;
	std::vector<byte> shown;
	std::uint64_t border_serials[eUla::HEIGHT] = {};
	std::uint64_t paper_serials[eUla::HEIGHT] = {};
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
	// Both pictures the same; in each the border runs of every line known give its border
	// pixels, and a part of a line whose pixels changed has a new serial.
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
		for(eUlaBox* box : {&fast, &full})
		{
			if(testing::AssertionResult r = box->RowsAsTold(); !r)
				return r << " (frame " << frame << (box == &fast ? ", shortcut)" : ", reference)");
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

// The border by runs against the border drawn by the beam: many changes a line, at random
// T-states and in bursts a T-state apart, behind the paper (where a colour may come and go
// unseen), at a line's very first and last T-state, beyond the visible part, and before the
// last change noted; a picture put back between frames, whose border came from elsewhere.
TEST(UlaRedraw, BorderRunsAsDrawnByTheBeam)
{
	eUlaPair pair;
	std::mt19937 random(5);
	for(int frame = 0; frame < 120; ++frame)
	{
		int tact = int(random() % 20000);
		while(tact < 71700)
		{
			const int kind = int(random() % 6);
			const int v = int(random() % eUla::HEIGHT);
			int at = tact;
			if(kind == 0)
				at = eUla::LineTact(v) + (random() % 2 ? 0 : eUla::VISIBLE_TACTS - 1);
			else if(kind == 1)
				at = eUla::LineTact(v) + eUla::SIDE_TACTS + int(random() % eUla::PAPER_TACTS);
			at = std::max(at, tact);
			const byte colour = byte(random() % (frame % 3 ? 8 : 2));
			pair.Both([&](eUlaBox& b) { b.devices.Out(0x00FE, colour, at); });
			if(kind == 2) // the colour back a T-state later
			{
				const byte back = pair.fast.ula->Border() == colour ? byte((colour + 1) % 8) : colour;
				pair.Both([&](eUlaBox& b) {
					b.devices.Out(0x00FE, byte((colour + 3) % 8), at + 1);
					b.devices.Out(0x00FE, back, at + 2);
				});
			}
			tact = at + 1 + int(random() % (frame % 4 ? 3000 : 60));
		}
		ASSERT_TRUE(pair.FrameEnd(frame));
		if(frame % 17 == 16)
		{
			std::vector<byte> picture(eUla::SCREEN_SIZE);
			for(byte& p : picture)
				p = byte(random() % 16);
			pair.Both([&](eUlaBox& b) { b.ula->Picture(picture.data()); });
			for(int v : {0, 30, 239})
				EXPECT_EQ(pair.fast.ula->BorderLine(v), nullptr) << "a picture put back: runs unknown";
		}
	}
}

// A line whose changes come out the same as the frame before (a change behind the paper that
// comes back before the right border, or another order of notes) keeps its serial: it is
// neither painted nor converted again.
TEST(UlaRedraw, BorderLineThatLooksTheSameKeepsItsSerial)
{
	eUlaPair pair;
	const int line = 100; // a paper line
	const int at = eUla::LineTact(line);
	pair.Both([&](eUlaBox& b) { b.devices.Out(0x00FE, 0x02, at + 5); });
	ASSERT_TRUE(pair.FrameEnd(0));
	const std::uint64_t serial = pair.fast.ula->BorderSerial(line);
	pair.Both([&](eUlaBox& b) {
		b.devices.Out(0x00FE, 0x00, 0);
		b.devices.Out(0x00FE, 0x02, at + 5);
		b.devices.Out(0x00FE, 0x06, at + 40); // behind the paper, gone before the right border
		b.devices.Out(0x00FE, 0x02, at + 90);
	});
	ASSERT_TRUE(pair.FrameEnd(1));
	EXPECT_EQ(pair.fast.ula->BorderSerial(line), serial);
	pair.Both([&](eUlaBox& b) { b.devices.Out(0x00FE, 0x02, at + 6); });
	ASSERT_TRUE(pair.FrameEnd(2));
	EXPECT_NE(pair.fast.ula->BorderSerial(line), serial);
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
