// The rewind ring over a long run of the headless runner: ten minutes of munchkin played,
// rewound through the menu now and then; the memory the ring takes stays bounded.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "snapshot/RewindRing.h"
#include "tests/support/MenuLines.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"

namespace
{
std::string Output(const std::string& command)
{
	std::string out;
	FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
	if(!p)
		return out;
	char buf[4096];
	size_t n;
	while((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
		out.append(buf, n);
	pclose(p);
	return out;
}

struct eStats
{
	int states = -1;
	size_t bytes = 0, peak = 0;
};

eStats StatsOf(const std::string& out)
{
	eStats s;
	const size_t at = out.find("rewind: ");
	if(at != std::string::npos)
		std::sscanf(out.c_str() + at, "rewind: states %d bytes %zu peak %zu", &s.states, &s.bytes, &s.peak);
	return s;
}
} // namespace

TEST(RunnerRewind, TheRingStaysBoundedOverTenMinutesOfPlay)
{
	ZORVEXA_REQUIRE_TESTDATA(tap, "media/munchkin.tap");
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	// The loader's PAUSE, the title, Kempston; then every minute a walk through the
	// game and two presses of "rewind" (the menu opens on the line it was left on).
	std::string keys = " --keys 600:ENTER --keys 760:SPACE --keys 860:2";
	std::string to_rewind;
	for(int k = 0; k < xTest::MenuLineOf("rewind"); ++k)
		to_rewind += "DOWN,";
	for(int minute = 1; minute <= 10; ++minute)
	{
		const int at = minute * 2940 - 600;
		keys += " --keys " + std::to_string(at) + ":LEFT,LEFT,RIGHT,UP,DOWN,RIGHT,RIGHT";
		keys += " --keys " + std::to_string(at + 300) + ":MENU," + (minute == 1 ? to_rewind : "") + "FIRE,FIRE,MENU";
	}
	const std::string run = std::string(ZORVEXA_TARGET_EMULATOR ZORVEXA_RUNNER) + " --root " + root.Dir() + " --open " + tap + " --rewind-stats";
	const eStats minute = StatsOf(Output(run + " --frames 2940" + keys));
	const eStats ten = StatsOf(Output(run + " --frames 29400" + keys));
	// The last rewind, 10 s back, half a minute before the end.
	ASSERT_EQ(ten.states, xSnapshot::eRewindRing::CAPACITY - 10 + 5) << "the states of the time since";
	EXPECT_LT(ten.peak, size_t(3) << 20) << "a few MB at most";
	EXPECT_LE(ten.peak, minute.peak + minute.peak / 4) << "no growth after the first minute: " << minute.peak << " then "
													   << ten.peak;
	std::printf("rewind ring: %zu bytes after one minute (peak %zu), %zu after ten (peak %zu)\n", minute.bytes,
		minute.peak, ten.bytes, ten.peak);
}
