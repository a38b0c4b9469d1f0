// The AY/YM chip: ports and their mirrors, registers, reset, timing over frames, the tone and
// noise generators, and the volume tables.

#include <gtest/gtest.h>

#include <vector>

#include "tests/sound/AyProbe.h"
#include "tests/sound/Signal.h"

using xTest::eAyProbe;

TEST(Ay, DecodesTheSelectAndDataPortsWithTheirMirrors)
{
	const struct
	{
		word port;
		bool read, write;
	} cases[] = {
		{0xFFFD, true, true},	// select
		{0xBFFD, false, true},	// data
		{0xC0FD, true, true},	// select: A8-A13 ignored
		{0xFEFD, true, true},	//
		{0x80FD, false, true},	// data: only A15 = 1, A14 = 0 and A1 = 0 matter
		{0x8000, false, true},	//
		{0xBFFC, false, true},	//
		{0xFFFF, false, false}, // A1 = 1
		{0xBFFF, false, false}, //
		{0xFFFC, false, false}, // A0 = 0: neither select nor data
		{0x7FFD, false, false}, // the paging port
		{0x3FFD, false, false}, //
		{0xFFDD, false, false}, // A5 = 0
	};
	eAyProbe p;
	EXPECT_EQ(p.ay->PortAccess(), dword(PORT_READ | PORT_WRITE));
	for(const auto& c : cases)
	{
		EXPECT_EQ(p.ay->DecodeRead(c.port), c.read) << std::hex << c.port;
		EXPECT_EQ(p.ay->DecodeWrite(c.port), c.write) << std::hex << c.port;
	}
	int reads = 0, writes = 0;
	for(int port = 0; port < 65536; ++port)
	{
		reads += p.ay->DecodeRead(word(port));
		writes += p.ay->DecodeWrite(word(port));
	}
	EXPECT_EQ(reads, 64);			// ten address lines decoded
	EXPECT_EQ(writes, 8192 + 64); // the data mirrors (three lines) and the select mirrors
}

TEST(Ay, TheAyKeepsFourSelectBitsTheYmAllEight)
{
	eAyProbe p;
	p.Write(1, 0x05);
	p.Select(17);
	EXPECT_EQ(p.Read(), 0x05); // register 1
	p.ay->PortWrite(0xBFFD, 0x07, 0);
	EXPECT_EQ(p.Read(1), 0x07);

	p.ay->ChipType(eAY::CHIP_YM);
	p.Select(17);
	EXPECT_EQ(p.Read(), 0xFF);
	p.ay->PortWrite(0xBFFD, 0x03, 0);
	EXPECT_EQ(p.Read(1), 0x07); // the write went nowhere
	p.Select(0x20 | 7);
	EXPECT_EQ(p.Read(), 0xFF);
}

TEST(Ay, WrittenValuesKeepTheRegistersWidth)
{
	const byte kept[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
	eAyProbe p;
	for(int r = 0; r < 16; ++r)
	{
		p.Write(byte(r), 0xFF);
		EXPECT_EQ(p.Read(byte(r)), kept[r]) << "register " << r;
	}
}

TEST(Ay, AVolumeWithBit4FollowsTheEnvelopeNotTheFixedVolume)
{
	eAyProbe p;
	p.Write(7, 0x3F); // tone and noise off: the channels play their volume
	p.Write(11, 1);	  // envelope step every tick
	p.Write(13, 0x0D); // rising, then holding 31
	p.Write(8, 0xFF);  // stored as 0x1F: envelope mode; volume bits 15 ignored
	for(dword tick = 1; tick <= 40; ++tick)
	{
		const int level = p.MixAfterTick(tick);
		ASSERT_EQ(level, p.ay->Volume(0, p.ay->Envelope())) << "tick " << tick;
		ASSERT_EQ(p.ay->Envelope(), tick < 31 ? int(tick) : 31) << "tick " << tick;
	}
	EXPECT_EQ(p.ay->MixLeft(), 10922);
}

TEST(Ay, AWriteOfTheCurrentValueDoesNothingAndOneAtTact0RunsNothing)
{
	eAyProbe p;
	p.Write(7, 0x38, 0);
	EXPECT_EQ(p.ay->ChipTicks(), 0u);
	p.Write(7, 0x38, 5000); // unchanged: not even a catch-up
	EXPECT_EQ(p.ay->ChipTicks(), 0u);
	p.Write(7, 0x39, 5000);
	EXPECT_EQ(p.ay->ChipTicks(), 5000u * 1038 / 16384);
}

TEST(Ay, RewritingTheEnvelopeShapeRestartsTheEnvelope)
{
	eAyProbe p;
	p.Write(11, 1);
	p.Write(13, 0x0E); // triangle, rising
	p.RunTo(10);
	EXPECT_EQ(p.ay->Envelope(), 10);
	p.Write(13, 0x0E, eAyProbe::TactOfTick(20)); // same value: runs to tick 20, then restarts
	EXPECT_EQ(p.ay->ChipTicks(), 20u);
	EXPECT_EQ(p.ay->Envelope(), 0);
	p.RunTo(23);
	EXPECT_EQ(p.ay->Envelope(), 3);
	p.Write(13, 0x0A, eAyProbe::TactOfTick(25)); // falling start
	EXPECT_EQ(p.ay->Envelope(), 31);
}

TEST(Ay, ResetClearsTheSoundRegistersAndReappliesThem)
{
	eAyProbe p;
	for(int r = 0; r < 16; ++r)
		p.Write(byte(r), byte(0x55 + r));
	p.Write(7, 0x3E); // tone A only, loud
	p.Write(8, 0x0F);
	p.RunTo(100); // (through register 14)
	p.Write(14, 0x55 + 14);
	const std::uint64_t ticks = p.ay->ChipTicks();
	p.ay->Reset();
	EXPECT_EQ(p.ay->ChipTicks(), ticks); // the reset runs no ticks
	EXPECT_EQ(p.Read(), 0x55 + 15);		 // register 15 is selected afterwards
	for(int r = 0; r < 14; ++r)
		EXPECT_EQ(p.Read(byte(r)), 0) << "register " << r;
	EXPECT_EQ(p.Read(14), 0x55 + 14);
	EXPECT_EQ(p.Read(15), 0x55 + 15);
	EXPECT_EQ(p.ay->Envelope(), 31); // shape 0 starts falling
	// Volume 0 (index 1) is silent whatever the tone does.
	for(dword tick = 101; tick < 110; ++tick)
		EXPECT_EQ(p.MixAfterTick(tick), 0) << "tick " << tick;
}

TEST(Ay, TheChipKeepsExactTimeOverManyFrames)
{
	eAyProbe p;
	std::uint64_t tacts = 0, last = 0;
	for(int frame = 0; frame < 3000; ++frame)
	{
		const dword length = 71680 + (frame % 5 == 0 ? dword(frame * 7 % 29) : 0); // some overruns
		p.ay->FrameStart();
		p.Write(0, byte(frame), 30000 + frame % 997); // writes inside the frame change nothing
		p.ay->FrameEnd(length);
		tacts += length;
		const std::uint64_t expected = tacts * 221800 / 3500000;
		ASSERT_EQ(p.ay->ChipTicks(), expected) << "frame " << frame;
		if(length == 71680)
		{
			const std::uint64_t run = expected - last;
			ASSERT_TRUE(run == 4542 || run == 4543) << "frame " << frame << ": " << run;
		}
		last = expected;
		const unsigned samples = p.ay->AudioDataReady() / 4;
		ASSERT_TRUE(samples == 903 || samples == 904) << "frame " << frame << ": " << samples;
		p.ay->AudioDataUse(samples * 4);
	}
}

namespace
{
// Tone A alone at fixed volume 15, period `period`: the left level after each of `ticks` ticks.
std::vector<int> ToneA(word period, dword ticks)
{
	eAyProbe p;
	p.Write(7, 0x3E);
	p.Write(8, 0x0F);
	p.Write(0, byte(period));
	p.Write(1, byte(period >> 8));
	std::vector<int> levels;
	for(dword tick = 1; tick <= ticks; ++tick)
		levels.push_back(p.MixAfterTick(tick));
	return levels;
}
// Noise on A alone at fixed volume 15, register 6 = `reg6`.
std::vector<int> NoiseA(byte reg6, dword ticks)
{
	eAyProbe p;
	p.Write(7, 0x37);
	p.Write(8, 0x0F);
	p.Write(6, reg6);
	std::vector<int> levels;
	for(dword tick = 1; tick <= ticks; ++tick)
		levels.push_back(p.MixAfterTick(tick));
	return levels;
}
} // namespace

TEST(Ay, ToneOutputTogglesEveryPeriodTicksAndPeriod0ActsAs1)
{
	const std::vector<int> p0 = ToneA(0, 64), p1 = ToneA(1, 64), p3 = ToneA(3, 64);
	EXPECT_EQ(p0, p1);
	for(dword tick = 1; tick <= 64; ++tick)
	{
		EXPECT_EQ(p1[tick - 1], tick % 2 ? 10922 : 0) << "tick " << tick;
		EXPECT_EQ(p3[tick - 1], (tick / 3) % 2 ? 10922 : 0) << "tick " << tick;
	}
}

TEST(Ay, NoiseShiftsEveryTwoTicksPerPeriodStepAndEveryTickAt0)
{
	const std::vector<int> every_tick = NoiseA(0, 4000), every_two = NoiseA(1, 4000), every_six = NoiseA(3, 4000);
	for(dword tick = 1; tick <= 4000; ++tick)
	{
		const int shifts2 = int(tick / 2), shifts6 = int(tick / 6);
		const int expect2 = shifts2 ? every_tick[shifts2 - 1] : 0;
		const int expect6 = shifts6 ? every_tick[shifts6 - 1] : 0;
		ASSERT_EQ(every_two[tick - 1], expect2) << "tick " << tick;
		ASSERT_EQ(every_six[tick - 1], expect6) << "tick " << tick;
	}
}

// The noise generator is a maximal-length 17-bit shift register: its output repeats after
// 2^17 - 1 = 131071 shifts (a prime, so no shorter period fits). Its feedback is inverted, so
// it runs through every state but all ones, and its output holds one 1 fewer than 0s.
TEST(Ay, NoiseHasTheFullPeriodOfA17BitShiftRegister)
{
	constexpr dword PERIOD = 131071;
	const std::vector<int> x = NoiseA(0, PERIOD + 3000);
	int ones = 0;
	for(dword i = 0; i < PERIOD; ++i)
		ones += x[i] != 0;
	EXPECT_EQ(ones, 65535);
	for(dword i = 0; i < 3000; ++i)
		ASSERT_EQ(x[i], x[i + PERIOD]) << "shift " << i;
}

TEST(Ay, SetVolumesFoldsCurvePanningAndAmplitude)
{
	eAyProbe p;
	const struct
	{
		const SNDCHIP_VOLTAB* volumes;
		const SNDCHIP_PANTAB* panning;
		int side, index, level;
	} checked[] = {
		{&SNDR_VOL_AY, &SNDR_PAN_ABC, 0, 31, 10922}, // A left at 100 %
		{&SNDR_VOL_AY, &SNDR_PAN_ABC, 1, 31, 1092},	 // A right at 10 %
		{&SNDR_VOL_AY, &SNDR_PAN_ABC, 2, 30, 7208},	 // B at 66 %, index 30 = 31 in the AY curve
		{&SNDR_VOL_AY, &SNDR_PAN_MONO, 5, 2, 138},	 // 832 at 100 %
		{&SNDR_VOL_AY, &SNDR_PAN_MONO, 3, 1, 0},	 // fixed volume 0
		{&SNDR_VOL_YM, &SNDR_PAN_MONO, 0, 2, 39},	 // 239 at 100 %
		{&SNDR_VOL_YM, &SNDR_PAN_ACB, 4, 30, 6325},	 // 57506, C in the centre at 66 %
		{&SNDR_VOL_AY, &SNDR_PAN_BCA, 0, 24, 615},	 // 36958, A on the right: 10 % on the left
	};
	for(const auto& c : checked)
	{
		p.ay->SetVolumes(eAY::MASTER_VOLUME, c.volumes, c.panning);
		EXPECT_EQ(p.ay->Volume(c.side, c.index), c.level) << "side " << c.side << " index " << c.index;
	}
}

TEST(Ay, ThreeFullChannelsMixTo32766InMonoAndSpreadInAbc)
{
	eAyProbe p;
	p.Write(7, 0x3F);
	for(byte r = 8; r <= 10; ++r)
		p.Write(r, 0x0F);
	p.RunTo(1);
	EXPECT_EQ(p.ay->MixLeft(), 10922 + 7208 + 1092);
	EXPECT_EQ(p.ay->MixRight(), 1092 + 7208 + 10922);
	p.ay->SetVolumes(eAY::MASTER_VOLUME, &SNDR_VOL_AY, &SNDR_PAN_MONO);
	EXPECT_EQ(p.ay->MixLeft(), 10922 + 7208 + 1092); // takes effect with the next tick's mix
	p.RunTo(2);
	EXPECT_EQ(p.ay->MixLeft(), 32766);
	EXPECT_EQ(p.ay->MixRight(), 32766);
}

TEST(AyTables, PanningTablesPlaceTheChannelsAsNamed)
{
	const struct
	{
		const SNDCHIP_PANTAB* table;
		dword raw[6];
	} cases[] = {
		{&SNDR_PAN_MONO, {100, 100, 100, 100, 100, 100}},
		{&SNDR_PAN_ABC, {100, 10, 66, 66, 10, 100}},
		{&SNDR_PAN_ACB, {100, 10, 10, 100, 66, 66}},
		{&SNDR_PAN_BAC, {66, 66, 100, 10, 10, 100}},
		{&SNDR_PAN_BCA, {10, 100, 100, 10, 66, 66}},
		{&SNDR_PAN_CAB, {66, 66, 10, 100, 100, 10}},
		{&SNDR_PAN_CBA, {10, 100, 66, 66, 100, 10}},
	};
	for(const auto& c : cases)
	{
		for(int i = 0; i < 6; ++i)
			EXPECT_EQ(c.table->raw[i], c.raw[i]) << "table " << &c - cases << " side " << i;
	}
}

TEST(AyTables, VolumeCurves)
{
	const dword ay[32] = {0, 0, 832, 832, 1216, 1216, 1778, 1778, 2628, 2628, 3859, 3859, 5392, 5392, 8830, 8830,
		10399, 10399, 16718, 16718, 23329, 23329, 29272, 29272, 36958, 36958, 46416, 46416, 55200, 55200, 65535, 65535};
	const dword ym[32] = {0, 0, 239, 464, 656, 810, 1006, 1234, 1553, 1922, 2322, 2614, 3121, 3766, 4400, 5024, 5969,
		7157, 8418, 9620, 11425, 13695, 15941, 18270, 21762, 26144, 30512, 34884, 41426, 49410, 57506, 65535};
	for(int i = 0; i < 32; ++i)
	{
		EXPECT_EQ(SNDR_VOL_AY.v[i], ay[i]) << "index " << i;
		EXPECT_EQ(SNDR_VOL_YM.v[i], ym[i]) << "index " << i;
	}
	EXPECT_STREQ(eAY::ChipName(eAY::CHIP_AY), "AY-3-8910");
	EXPECT_STREQ(eAY::ChipName(eAY::CHIP_YM), "YM2149F");
}

// A second of tone A through ordinary frames: the fundamental is 221800 / (2 period) Hz.
TEST(Ay, ToneFrequencyOverOneSecond)
{
	for(word period : {50, 126, 500, 1111, 4095})
	{
		eAyProbe p;
		p.Write(7, 0x3E);
		p.Write(8, 0x0F);
		p.Write(0, byte(period));
		p.Write(1, byte(period >> 8));
		std::vector<int> left;
		for(int frame = 0; frame < 50; ++frame)
		{
			p.ay->FrameStart();
			p.ay->FrameEnd(71680);
			xTest::TakeLeft(*p.ay, &left);
		}
		ASSERT_GE(left.size(), 44100u);
		left.resize(44100);
		EXPECT_NEAR(xTest::CrossingFrequency(left, 10922 / 2, 44100), 221800.0 / (2.0 * period), 0.5)
			<< "period " << period;
	}
}
