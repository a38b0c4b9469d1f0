#pragma once
// Handmade tapes that use every block kind of the classic formats at once, for the tests
// that compare whole pulse sequences and as seeds of the fuzz targets.

#include <string>
#include <vector>

#include "tests/tape/ImageBuilder.h"

namespace xTest
{
struct eSampleImage
{
	std::string name;
	std::string type; // "tap", "tzx", "csw" or "pzx"
	eBytes bytes;
};

// Every classic TZX block: data at three speeds, tones, pulse sequences, a direct recording,
// pauses, a stop in the middle, a loop, groups, texts and information blocks.
inline eBytes EveryClassicBlockTzx()
{
	eTzx t;
	t.Block(0x30, {{4, 1}}, {'t', 'e', 's', 't'});
	t.Block(0x32, {{5, 2}}, {1, 0, 1, 'x', 0});
	t.Standard(RomBlock(0x00, Noise(17, 1)));
	t.Standard(RomBlock(0xFF, Noise(300, 2)), 500);
	t.Block(0x21, {{5, 1}}, {'t', 'u', 'r', 'b', 'o'});
	t.Block(0x11, {{1800, 2}, {500, 2}, {600, 2}, {450, 2}, {900, 2}, {2000, 2}, {5, 1}, {200, 2}, {64, 3}}, Noise(64, 3));
	t.Tone(2000, 300).Pulses({600, 700, 650});
	t.PureData(400, 800, 3, 0, Noise(40, 4));
	t.Block(0x22);
	t.LoopStart(4).Tone(1000, 7).Pulses({300, 500}).LoopEnd();
	t.Block(0x15, {{79, 2}, {20, 2}, {6, 1}, {32, 3}}, Noise(32, 5));
	t.Pause(0);
	t.Block(0x31, {{3, 1}, {2, 1}}, {'h', 'i'});
	t.Standard(RomBlock(0xFF, Noise(50, 6)), 0);
	t.Block(0x33, {{1, 1}}, {0, 1, 0});
	t.Pause(250);
	t.Tone(855, 3);
	return t.bytes;
}

// Sixteen 32 KiB blocks of varied bytes at standard speed, a turbo block and looped tones in
// between: about 8.5 million pulses.
inline eBytes LargeTzx()
{
	eTzx tzx;
	for(int b = 0; b < 16; ++b)
	{
		tzx.Standard(Noise(32768, dword(12345 + b)));
		if(b % 4 == 3)
			tzx.LoopStart(20).Tone(2168, 100).Pulses({667, 735}).LoopEnd();
	}
	tzx.Block(0x11, {{2000, 2}, {600, 2}, {700, 2}, {600, 2}, {1200, 2}, {3000, 2}, {8, 1}, {1000, 2}, {4096, 3}}, eBytes(4096, 0x5A));
	return tzx.bytes;
}

// Every block kind beyond the classic ones: generalized data, recordings plain and
// deflated, the signal level, jumps, a loop, a call with its returns, a select block and a
// block of an unknown kind.
inline eBytes EveryExtensionBlockTzx()
{
	eTzx t;
	t.Extension(0x19, GeneralRomBlock(RomBlock(0x00, Noise(17, 9)), 200, 800));
	t.Level(false);
	t.Extension(0x18, CswBody(20, 44100, {20, 20, 8, 9, 10, 10, 300}, false));
	t.Extension(0x18, CswBody(0, 22050, {1, 2, 3, 4, 5, 6, 7, 8}, true));
	t.Extension(0x19, GeneralBody(10, {{1, {500, 600}}, {3, {700}}}, {{0, 4}, {1, 2}}, {{0, {100}}, {2, {200}}, {1, {300, 0}}},
						  {0x18, 0x80}, 5));
	t.Block(0x28, {{5, 2}}, {1, 2, 0, 1, 'a'});
	t.Call({2, 4}).Jump(5).Tone(900, 3).Return().Tone(800, 2).Return();
	t.LoopStart(3).Pulses({400, 500}).LoopEnd();
	t.Extension(0x4B, {1, 2, 3});
	t.Jump(2); // off the tape: the end
	return t.bytes;
}

inline std::vector<eSampleImage> SyntheticImages()
{
	eBytes tap;
	Append(tap, TapEntry(RomBlock(0x00, Noise(17, 7))));
	Append(tap, TapEntry(RomBlock(0xFF, Noise(1000, 8))));
	Append(tap, TapEntry(RomBlock(0x42, {})));
	return {
		{"every-classic-block.tzx", "tzx", EveryClassicBlockTzx()},
		{"every-extension-block.tzx", "tzx", EveryExtensionBlockTzx()},
		{"large.tzx", "tzx", LargeTzx()},
		{"three-blocks.tap", "tap", tap},
		{"three-blocks.csw", "csw", TapToCsw(tap, 22050)},
		{"three-blocks.pzx", "pzx", TapToPzx(tap)},
	};
}
} // namespace xTest
