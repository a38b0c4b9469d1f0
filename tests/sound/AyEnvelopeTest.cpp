// The sixteen envelope shapes, step by step, against the chip's shape rules: bit 2 (attack)
// picks the first ramp's direction; without bit 3 (continue) the envelope is silent after it;
// with bit 0 (hold) it stays at the end of the first ramp, flipped when bit 1 (alternate) is
// set; otherwise bit 1 reverses every ramp (triangle) and its absence repeats it (sawtooth).

#include <gtest/gtest.h>

#include <vector>

#include "tests/sound/AyProbe.h"

using xTest::eAyProbe;

namespace
{
// Level after `step` envelope steps (32 steps a ramp) of a shape.
int ExpectedEnvelope(int shape, int step)
{
	const bool hold = shape & 1, alternate = shape & 2, attack = shape & 4, cont = shape & 8;
	const int ramp = step / 32, pos = step % 32;
	auto level = [pos](bool rising) { return rising ? pos : 31 - pos; };
	if(ramp == 0)
		return level(attack);
	if(!cont)
		return 0;
	if(hold)
		return attack != alternate ? 31 : 0;
	return level(attack != (alternate && ramp % 2));
}

std::vector<int> Envelope(int shape, byte period, int steps, int ticks_per_step)
{
	eAyProbe p;
	p.Write(11, period);
	p.Write(13, byte(shape));
	std::vector<int> levels {p.ay->Envelope()};
	for(int step = 1; step < steps; ++step)
	{
		p.RunTo(dword(step * ticks_per_step));
		levels.push_back(p.ay->Envelope());
	}
	return levels;
}
} // namespace

class EnvelopeShape : public ::testing::TestWithParam<int>
{
};

TEST_P(EnvelopeShape, First96StepsFollowTheShapeRule)
{
	const int shape = GetParam();
	const std::vector<int> levels = Envelope(shape, 1, 96, 1);
	for(int step = 0; step < 96; ++step)
		EXPECT_EQ(levels[step], ExpectedEnvelope(shape, step)) << "shape " << shape << " step " << step;
}

INSTANTIATE_TEST_SUITE_P(Ay, EnvelopeShape, ::testing::Range(0, 16));

TEST(AyEnvelope, TheTriangleHoldsItsEndsForOneMoreStep)
{
	const std::vector<int> levels = Envelope(0x0E, 1, 70, 1);
	const std::vector<int> around_top(levels.begin() + 30, levels.begin() + 34);
	EXPECT_EQ(around_top, (std::vector<int> {30, 31, 31, 30}));
	const std::vector<int> around_bottom(levels.begin() + 62, levels.begin() + 66);
	EXPECT_EQ(around_bottom, (std::vector<int> {1, 0, 0, 1}));
}

TEST(AyEnvelope, TheStepPeriodIsRegisters11And12AndPeriod0ActsAs1)
{
	EXPECT_EQ(Envelope(0x0C, 0, 40, 1), Envelope(0x0C, 1, 40, 1));
	eAyProbe p;
	p.Write(11, 0x2C);
	p.Write(12, 0x01); // 300 ticks a step
	p.Write(13, 0x0C);
	p.RunTo(299);
	EXPECT_EQ(p.ay->Envelope(), 0);
	p.RunTo(300);
	EXPECT_EQ(p.ay->Envelope(), 1);
	p.RunTo(32 * 300 - 1);
	EXPECT_EQ(p.ay->Envelope(), 31);
	p.RunTo(32 * 300);
	EXPECT_EQ(p.ay->Envelope(), 0); // the sawtooth starts again
}

// The write that changes the shape first runs the chip up to its moment with the new value
// already stored: an envelope cycle ending on the way is judged by the new shape. The mix of
// that last tick is what the sound base heard before the envelope restarts.
TEST(AyEnvelope, ACycleEndingDuringTheCatchUpOfAShapeWriteSeesTheNewShape)
{
	eAyProbe p;
	p.Write(7, 0x3F);
	p.Write(8, 0x10); // channel A plays the envelope
	p.Write(11, 1);
	p.Write(13, 0x08); // falling sawtooth: 31 .. 0, then 31 again
	p.RunTo(31);
	EXPECT_EQ(p.ay->Envelope(), 0);
	// Tick 32 ends the ramp. Under 0x08 it would jump to 31 (full level); under 0x09 it stays 0.
	p.Write(13, 0x09, eAyProbe::TactOfTick(32));
	EXPECT_EQ(p.ay->ChipTicks(), 32u);
	EXPECT_EQ(p.ay->MixLeft(), 0);
	EXPECT_EQ(p.ay->Envelope(), 31); // restarted, falling
	p.RunTo(33);
	EXPECT_EQ(p.ay->MixLeft(), p.ay->Volume(0, 30));
}
