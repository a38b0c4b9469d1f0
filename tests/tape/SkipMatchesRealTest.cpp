// Loading at tape speed with the loop skipper against loading at tape speed with every
// instruction run, on the whole machine, frame by frame side by side: the skipper does the
// iterations of the ROM's and the loaders' edge loops at once, but at the times they would
// run, so both machines must end every frame at the same T-state and leave the same RAM,
// registers and picture, and the tape's sound must be the same sample for sample.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "board/Memory.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "tape/LoopSkipper.h"
#include "tape/Tape.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/tape/LoadDriver.h"
#include "tools/runner/Headless.h"
#include "z80/Z80.h"

using namespace xTest;

namespace
{
constexpr int LOAD_LIMIT = 30000; // frames: the longest tape takes some 11,000 at tape speed
constexpr int AFTER_TAPE = 300;	  // frames after the tape stopped, ENTER among them for a PAUSE 0
constexpr int KEY_AFTER = 50;
constexpr int RAM_PAGES = 8;
constexpr int TAPE_SOUND = 2; // the headless runner's number of the tape's sound source

// What the two machines must agree on after every frame.
testing::AssertionResult SameTime(eVazeze& a, eVazeze& b)
{
	if(a.T() != b.T() || a.CPU()->t != b.CPU()->t)
		return testing::AssertionFailure() << "T " << a.T() << "+" << a.CPU()->t << " against " << b.T() << "+" << b.CPU()->t;
	return testing::AssertionSuccess();
}

// What they must agree on at the end: every RAM page, the registers, the paging and the picture.
void ExpectSameMachine(eVazeze& a, eVazeze& b)
{
	const xZ80::eZ80& x = *a.CPU();
	const xZ80::eZ80& y = *b.CPU();
	const word regs_x[] = {x.pc, x.sp, x.af, x.bc, x.de, x.hl, x.ix, x.iy, x.alt_af, x.alt_bc, x.alt_de, x.alt_hl, word(x.i << 8 | x.R()), word(x.iff1), word(x.im)};
	const word regs_y[] = {y.pc, y.sp, y.af, y.bc, y.de, y.hl, y.ix, y.iy, y.alt_af, y.alt_bc, y.alt_de, y.alt_hl, word(y.i << 8 | y.R()), word(y.iff1), word(y.im)};
	for(size_t r = 0; r < std::size(regs_x); ++r)
		EXPECT_EQ(regs_x[r], regs_y[r]) << "register " << r;
	for(int slot = 0; slot < 4; ++slot)
		EXPECT_EQ(a.Memory()->Page(slot), b.Memory()->Page(slot)) << "slot " << slot;
	for(int n = 0; n < RAM_PAGES; ++n)
		EXPECT_EQ(std::memcmp(a.Memory()->PagePtr(RAM_0 + n), b.Memory()->PagePtr(RAM_0 + n), eMemory::PAGE_SIZE), 0) << "RAM page " << n;
	const eUla* ula_a = a.Device<eUla>(DEVICE_ULA);
	const eUla* ula_b = b.Device<eUla>(DEVICE_ULA);
	EXPECT_EQ(ula_a->Border(), ula_b->Border());
	EXPECT_EQ(std::memcmp(ula_a->Screen(), ula_b->Screen(), eUla::SCREEN_SIZE), 0) << "the picture";
}

class SkipMatchesReal : public testing::TestWithParam<const char*>
{
};

TEST_P(SkipMatchesReal, SameMachineSameSoundAtEveryFrame)
{
	const std::string file = GetParam();
	std::string data;
	if(TestDataFile(file).empty() || !ReadFile(TestDataFile(file), &data))
		GTEST_SKIP() << "no " << file << " in the shared test data under " << TestDataDir();
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const eBytes image(data.begin(), data.end());
	const std::string type = file.substr(file.size() - 3);

	eLoadDriver skipping, running;
	ASSERT_TRUE(skipping.StartLoading(type.c_str(), image, false));
	ASSERT_TRUE(running.StartLoading(type.c_str(), image, false));
	eVazeze& a = skipping.Headless().Machine();
	eVazeze& b = running.Headless().Machine();
	a.CPU()->step_hook = SkipLoopsHook; // as the machine sets it when the tape starts
	skipping.Headless().RecordSound(TAPE_SOUND);
	running.Headless().RecordSound(TAPE_SOUND);
	ASSERT_TRUE(SameTime(a, b));

	int frames_skipping = 0; // frames the skipper was on while the tape played
	int stopped_at = -1;
	for(int frame = 0; frame < LOAD_LIMIT && (stopped_at < 0 || frame < stopped_at + AFTER_TAPE); ++frame)
	{
		if(b.CPU()->step_hook == SkipLoopsHook) // the tape started again by itself
			b.CPU()->step_hook = nullptr;
		frames_skipping += a.CPU()->step_hook == SkipLoopsHook;
		skipping.Headless().RunFrames(1);
		running.Headless().RunFrames(1);
		ASSERT_TRUE(SameTime(a, b)) << "frame " << frame;
		ASSERT_EQ(skipping.Tape()->Started(), running.Tape()->Started()) << "frame " << frame;
		ASSERT_EQ(skipping.Headless().Recorded().size(), running.Headless().Recorded().size()) << "frame " << frame;
		if(stopped_at < 0 && !skipping.Tape()->Started())
		{
			stopped_at = frame;
			const std::string key = ":ENTER";
			skipping.Headless().Schedule(std::to_string(skipping.Headless().Frame() + KEY_AFTER) + key);
			running.Headless().Schedule(std::to_string(running.Headless().Frame() + KEY_AFTER) + key);
		}
	}
	std::printf("%s: the tape stopped at frame %d, the skipper on for %d frames\n", file.c_str(), stopped_at, frames_skipping);
	EXPECT_GE(stopped_at, 0) << "the tape played on";
	EXPECT_GT(frames_skipping, 0);
	EXPECT_FALSE(a.FastLoading()) << "tape speed, with the sound on";
	EXPECT_TRUE(skipping.Headless().Recorded() == running.Headless().Recorded()) << "the tape's sound";
	ExpectSameMachine(a, b);
}

INSTANTIATE_TEST_SUITE_P(Tapes, SkipMatchesReal,
	testing::Values("media/munchkin.tap", "media/compat/47loader-simple.tzx", "media/compat/dogmole.tzx"),
	[](const testing::TestParamInfo<const char*>& info) {
		std::string name = std::string(info.param).substr(std::string(info.param).rfind('/') + 1);
		for(char& ch : name)
			ch = std::isalnum(byte(ch)) ? ch : '_';
		return name;
	});
} // namespace
