// Sound made by Z80 programs on the whole machine: a beeper square wave and an AY tone,
// each written by a small loop of known timing, come out at their pitch.

#include <gtest/gtest.h>

#include <vector>

#include "machine/Memory.h"
#include "machine/Vazeze.h"
#include "tests/sound/Signal.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "z80/Z80.h"

namespace
{
// Starts `code` at 8000h with interrupts off and records one sound source for `frames`.
std::vector<int> RunAndRecord(const std::vector<byte>& code, int source, int frames)
{
	xTools::eHeadless h;
	eVazeze& m = h.Machine();
	for(size_t i = 0; i < code.size(); ++i)
		m.Memory()->WriteByte(word(0x8000 + i), code[i]);
	m.CPU()->pc = 0x8000;
	m.CPU()->iff1 = m.CPU()->iff2 = 0;
	h.RecordSound(source);
	h.RunFrames(frames);
	std::vector<int> left;
	for(dword s : h.Recorded())
		left.push_back(std::int16_t(s & 0xFFFF));
	return left;
}
} // namespace

TEST(SoundProgram, BeeperLoopAtItsPeriod)
{
	// loop: OUT (FEh),A (11); XOR 10h (7); LD B,100 (7); DJNZ $ (99 x 13 + 8); JR loop (12)
	// = 1332 T-states a half period: 3500000 / 2664 Hz.
	const std::vector<byte> code = {0xD3, 0xFE, 0xEE, 0x10, 0x06, 100, 0x10, 0xFE, 0x18, 0xF6};
	const std::vector<int> left = RunAndRecord(code, 0, 50);
	const double expected = 3500000.0 / 2664.0;
	EXPECT_NEAR(xTest::CrossingFrequency(left, 4096, 44100), expected, 0.5);
}

TEST(SoundProgram, AyToneProgrammedThroughThePorts)
{
	// Channel A period 126, volume 15, tone A only; then spin.
	const std::vector<byte> code = {
		0x01, 0xFD, 0xFF, 0x3E, 0x00, 0xED, 0x79, // LD BC,FFFDh; LD A,0; OUT (C),A   select R0
		0x06, 0xBF, 0x3E, 126, 0xED, 0x79,		  // LD B,BFh; LD A,126; OUT (C),A  period low
		0x06, 0xFF, 0x3E, 0x07, 0xED, 0x79,		  // select R7
		0x06, 0xBF, 0x3E, 0x3E, 0xED, 0x79,		  // mixer: tone A on, the rest off
		0x06, 0xFF, 0x3E, 0x08, 0xED, 0x79,		  // select R8
		0x06, 0xBF, 0x3E, 0x0F, 0xED, 0x79,		  // volume A 15
		0x18, 0xFE,								  // JR $
	};
	const std::vector<int> left = RunAndRecord(code, 1, 50);
	int low = 1 << 30, high = -(1 << 30);
	for(int v : left)
	{
		low = std::min(low, v);
		high = std::max(high, v);
	}
	ASSERT_GT(high - low, 1000) << "the AY stayed silent";
	EXPECT_NEAR(xTest::CrossingFrequency(left, (low + high) / 2.0, 44100), 221800.0 / (2 * 126), 0.5);
}
