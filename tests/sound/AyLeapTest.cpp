// The chip leaping between the ticks that can be heard against the chip run tick by tick:
// the same register writes at the same moments must give the same samples, levels and
// generator state (counters, tone outputs, noise register, envelope) after every frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/sound/AyProbe.h"

using xTest::eAyProbe;

namespace
{
constexpr dword FRAME = 71680;

struct eWrite
{
	byte reg;
	byte value;
	int tact = 0;
};

// A chip on each path, driven alike.
struct eAyPair
{
	eAyPair() { reference.ay->TickByTick(true); }
	void Write(byte r, byte value, int tact = 0)
	{
		fast.Write(r, value, tact);
		reference.Write(r, value, tact);
	}
	// One frame with the writes; the samples and the state after it must match.
	testing::AssertionResult Frame(const std::vector<eWrite>& writes, dword length = FRAME)
	{
		for(eAyProbe* p : {&fast, &reference})
		{
			p->ay->FrameStart();
			for(const eWrite& w : writes)
				p->Write(w.reg, w.value, w.tact);
			p->ay->FrameEnd(length);
		}
		const unsigned bytes = fast.ay->AudioDataReady();
		const dword* a = static_cast<const dword*>(fast.ay->AudioData());
		const dword* b = static_cast<const dword*>(reference.ay->AudioData());
		testing::AssertionResult result = testing::AssertionSuccess();
		if(bytes != reference.ay->AudioDataReady())
			result = testing::AssertionFailure() << bytes << " bytes of samples, not " << reference.ay->AudioDataReady();
		for(unsigned i = 0; result && i < bytes / 4; ++i)
		{
			if(a[i] != b[i])
				result = testing::AssertionFailure() << "sample " << i << " is " << a[i] << ", not " << b[i];
		}
		if(result && !(fast.ay->Generators() == reference.ay->Generators()))
			result = testing::AssertionFailure() << "the generators differ";
		if(result && (fast.ay->ChipTicks() != reference.ay->ChipTicks() || fast.ay->MixLeft() != reference.ay->MixLeft() ||
						 fast.ay->MixRight() != reference.ay->MixRight()))
			result = testing::AssertionFailure() << "time or level differs";
		fast.ay->AudioDataUse(bytes);
		reference.ay->AudioDataUse(reference.ay->AudioDataReady());
		return result;
	}
	eAyProbe fast;
	eAyProbe reference;
};

// Register settings that put the generators into the states the leaps treat apart.
struct eSetting
{
	const char* name;
	std::vector<eWrite> writes;
};
void PrintTo(const eSetting& s, std::ostream* os)
{
	*os << s.name;
}
} // namespace

class AyLeap : public testing::TestWithParam<eSetting>
{
};
// Each setting runs for 100 frames with nothing written, then with the tone A period and the
// envelope shape rewritten at varying moments.
TEST_P(AyLeap, SameAsTickByTick)
{
	eAyPair pair;
	for(const eWrite& w : GetParam().writes)
		pair.Write(w.reg, w.value, w.tact);
	for(int frame = 0; frame < 100; ++frame)
		ASSERT_TRUE(pair.Frame({})) << "frame " << frame;
	for(int frame = 0; frame < 100; ++frame)
	{
		const int t = 1 + frame * 709 % 71000;
		ASSERT_TRUE(pair.Frame({{0, byte(frame * 13), t}, {13, byte(frame & 15), t + frame % 7 * 97}}))
			<< "frame " << frame;
	}
}
INSTANTIATE_TEST_SUITE_P(Settings, AyLeap,
	testing::Values(eSetting {"after_reset", {}},
		eSetting {"silent_channels_with_everything_running", {{7, 0x00}, {8, 0x00}, {9, 0x00}, {10, 0x00}, {13, 0x08}}},
		eSetting {"tones_alone", {{7, 0x38}, {8, 0x0F}, {9, 0x0A}, {10, 0x05}, {0, 7}, {2, 0x55}, {3, 1}, {4, 0xFF}, {5, 0x0F}}},
		eSetting {"noise_alone_every_tick", {{7, 0x07}, {8, 0x0F}, {6, 0}}},
		eSetting {"noise_heard_on_c_only", {{7, 0x1F}, {10, 0x0C}, {6, 0x1F}, {8, 0x0F}}},
		eSetting {"envelope_triangle_period_0", {{7, 0x3F}, {8, 0x10}, {13, 0x0E}}},
		eSetting {"envelope_sawtooth_unheard", {{7, 0x3F}, {11, 3}, {13, 0x0C}}},
		eSetting {"envelope_hold_then_tone", {{7, 0x3E}, {8, 0x10}, {11, 40}, {13, 0x0D}, {0, 30}}},
		eSetting {"envelope_slow", {{7, 0x36}, {8, 0x1F}, {11, 0xFF}, {12, 0xFF}, {13, 0x0A}}},
		eSetting {"noise_through_a_sawtooth", {{7, 0x37}, {8, 0x10}, {6, 3}, {11, 2}, {13, 0x08}}},
		eSetting {"two_channels_on_the_envelope_one_fixed", {{7, 0x38}, {8, 0x10}, {9, 0x10}, {10, 0x07}, {0, 9}, {2, 14}, {4, 3}, {11, 5}, {13, 0x0C}}},
		eSetting {"all_on_long_periods", {{7, 0x00}, {8, 0x0F}, {9, 0x1F}, {10, 0x08}, {1, 0x0F}, {3, 0x0F}, {5, 0x0F}, {6, 0x1F}, {12, 0x80}, {13, 0x0E}}}),
	[](const testing::TestParamInfo<eSetting>& info) { return std::string(info.param.name); });

// A period written below the counter's current count fires on the next tick.
TEST(AyLeap, APeriodLoweredBelowTheCountFiresOnTheNextTick)
{
	eAyPair pair;
	pair.Write(7, 0x3E);
	pair.Write(8, 0x0F);
	pair.Write(1, 0x0F); // period 0xF00: the counter runs far up
	ASSERT_TRUE(pair.Frame({}));
	ASSERT_TRUE(pair.Frame({{1, 0x00, 1000}, {0, 3, 1000}, {0, 200, 30000}, {6, 2, 30001}}));
	ASSERT_TRUE(pair.Frame({}));
}

// Random writes to every register at random moments, frames of varying length, and between
// frames now and then new volumes or the other chip type.
TEST(AyLeap, RandomWritesVolumesAndChipTypes)
{
	eAyPair pair;
	std::mt19937 random(20240611);
	const SNDCHIP_VOLTAB* curves[] = {&SNDR_VOL_AY, &SNDR_VOL_YM};
	const SNDCHIP_PANTAB* pans[] = {&SNDR_PAN_MONO, &SNDR_PAN_ABC, &SNDR_PAN_BCA};
	for(int frame = 0; frame < 1500; ++frame)
	{
		if(frame % 97 == 0)
		{
			const auto type = eAY::eChipType(random() % 2);
			const unsigned amplitude = random() % 4 == 0 ? 0 : eAY::MASTER_VOLUME;
			const SNDCHIP_VOLTAB* curve = curves[random() % 2];
			const SNDCHIP_PANTAB* pan = pans[random() % 3];
			for(eAyProbe* p : {&pair.fast, &pair.reference})
			{
				p->ay->ChipType(type);
				p->ay->SetVolumes(amplitude, curve, pan);
			}
		}
		std::vector<eWrite> writes;
		int tact = 0;
		const int count = int(random() % 12);
		for(int i = 0; i < count; ++i)
		{
			tact += int(random() % 12000);
			// Mostly the sound registers; small values for periods so that they fire often.
			const byte r = byte(random() % 14);
			byte value = byte(random());
			if(r == 1 || r == 3 || r == 5 || r == 12)
				value = random() % 3 ? 0 : value;
			writes.push_back({r, value, std::min(tact, 71679)});
		}
		const dword length = FRAME + (frame % 3 ? 0 : dword(random() % 23));
		ASSERT_TRUE(pair.Frame(writes, length)) << "frame " << frame;
	}
}

// The noise register runs on while no channel hears it, for far longer than its period of
// 131071 shifts, and is heard again from a moment within a frame: by the mixer, by a volume,
// by new volumes of the whole chip.
TEST(AyLeap, NoiseHeardAgainAfterRunningUnheard)
{
	struct eWayBack
	{
		const char* name;
		std::vector<eWrite> silence;
		std::vector<eWrite> again;
		bool muted_chip; // silence through a zero master volume instead
	};
	const eWayBack cases[] = {
		{"mixer", {{7, 0x3F}}, {{7, 0x37, 35011}}, false},
		{"volume", {{8, 0x00}}, {{8, 0x0F, 123}}, false},
		{"master_volume", {}, {}, true},
	};
	for(const eWayBack& c : cases)
	{
		for(const int unheard_frames : {1, 29, 30, 59, 60, 61, 150})
		{
			SCOPED_TRACE(testing::Message() << c.name << " after " << unheard_frames << " frames");
			eAyPair pair;
			for(const eWrite& w : std::vector<eWrite> {{6, 0}, {7, 0x37}, {8, 0x0F}})
				pair.Write(w.reg, w.value);
			ASSERT_TRUE(pair.Frame({}));
			for(eAyProbe* p : {&pair.fast, &pair.reference})
				p->ay->SetVolumes(c.muted_chip ? 0 : eAY::MASTER_VOLUME, &SNDR_VOL_AY, &SNDR_PAN_ABC);
			for(int frame = 0; frame < unheard_frames; ++frame)
				ASSERT_TRUE(pair.Frame(frame ? std::vector<eWrite> {} : c.silence)) << "frame " << frame;
			for(eAyProbe* p : {&pair.fast, &pair.reference})
				p->ay->SetVolumes(eAY::MASTER_VOLUME, &SNDR_VOL_AY, &SNDR_PAN_ABC);
			for(int frame = 0; frame < 3; ++frame)
				ASSERT_TRUE(pair.Frame(frame ? std::vector<eWrite> {} : c.again)) << "heard again, frame " << frame;
		}
	}
}

// A register not heard from the start is owed more than two periods of shifts at a frame end:
// dropping whole periods must still leave it with the bits above its 17 that the shifts
// leave there.
TEST(AyLeap, NoiseOwedTwoPeriodsFromTheStart)
{
	constexpr std::uint64_t PERIOD = 131071;
	for(const std::uint64_t owed : {2 * PERIOD + 5, 2 * PERIOD + 14, 3 * PERIOD + 1})
	{
		SCOPED_TRACE(testing::Message() << owed << " shifts");
		eAyPair pair;
		for(eAyProbe* p : {&pair.fast, &pair.reference})
			p->ay->SetVolumes(0, &SNDR_VOL_AY, &SNDR_PAN_ABC); // noise period 0: a shift a tick
		// The first T-state count whose ticks reach `owed`.
		const std::uint64_t tacts = (owed * eAY::SYSTEM_CLOCK + eAY::CHIP_TICK_RATE - 1) / eAY::CHIP_TICK_RATE;
		for(std::uint64_t run = 0; run < tacts; run += FRAME)
			ASSERT_TRUE(pair.Frame({}, dword(std::min<std::uint64_t>(FRAME, tacts - run))));
		ASSERT_EQ(pair.reference.ay->ChipTicks(), owed);
	}
}
