// Sound made by Z80 programs on the whole machine: a beeper square wave and an AY tone,
// each written by a small loop of known timing, come out at their pitch.

#include <gtest/gtest.h>

#include <vector>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "tests/sound/Signal.h"
#include "tests/support/SoundPrograms.h"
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
	const std::vector<int> left = RunAndRecord(xTest::BEEPER_LOOP, 0, 50);
	EXPECT_NEAR(xTest::CrossingFrequency(left, 4096, 44100), xTest::BEEPER_LOOP_HZ, 0.5);
}

TEST(SoundProgram, AyToneProgrammedThroughThePorts)
{
	const std::vector<int> left = RunAndRecord(xTest::AY_TONE, 1, 50);
	int low = 1 << 30, high = -(1 << 30);
	for(int v : left)
	{
		low = std::min(low, v);
		high = std::max(high, v);
	}
	ASSERT_GT(high - low, 1000) << "the AY stayed silent";
	EXPECT_NEAR(xTest::CrossingFrequency(left, (low + high) / 2.0, 44100), xTest::AY_TONE_HZ, 0.5);
}
