// Sound through the real program: small Z80 programs of the test's own, stored as
// snapshots by the headless machine and opened in the program through the menu's file
// browser, play through SDL's disk audio driver, which consumes the sound at about real
// time (one request of 4096 stereo pairs every 93 ms) and appends it to a file. The file
// must hold 44100 Hz signed 16-bit stereo at the programs' pitch, gapless, produced as fast
// as the wall clock runs (the audio queue is the machine's only pacing), and at the level
// the "volume" option sets.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "machine/Memory.h"
#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "snapshot/Snapshot.h"
#include "tests/sound/Signal.h"
#include "tests/support/RomRoot.h"
#include "tests/support/SoundPrograms.h"
#include "tests/window/DiskAudio.h"
#include "tests/window/Expected.h"
#include "tests/window/UserSteps.h"
#include "z80/Z80.h"

using namespace std::chrono_literals;
using namespace xTest;

namespace
{
constexpr double SAMPLE_RATE = 44100, CLOCK = 3500000;
constexpr size_t PAIR = 4, REQUEST = 4096 * PAIR;
constexpr word RED_BORDER = xPlatform::palette16[2];

// A red border, then the beeper loop or the AY tone.
const std::vector<byte> BEEPER = WithBorder(2, BEEPER_LOOP);
constexpr double BEEPER_HZ = BEEPER_LOOP_HZ;
const std::vector<byte> AY = WithBorder(2, AY_TONE);
constexpr double AY_HZ = AY_TONE_HZ;

// What the disk driver wrote while the program played: the blocks seen in a window of
// wall time and their samples.
struct eRecording
{
	size_t bytes = 0;
	double wall = 0; // seconds from the first block seen to the last
	std::vector<int> left, right;
};

int Low(const std::vector<int>& x)
{
	return x.empty() ? 0 : *std::min_element(x.begin(), x.end());
}
int High(const std::vector<int>& x)
{
	return x.empty() ? 0 : *std::max_element(x.begin(), x.end());
}
double Middle(const std::vector<int>& x)
{
	return (Low(x) + High(x)) / 2.0;
}

// Upward crossings of `threshold`.
int Crossings(const std::vector<int>& x, double threshold)
{
	int n = 0;
	for(size_t i = 1; i < x.size(); ++i)
		n += x[i - 1] < threshold && x[i] >= threshold;
	return n;
}

double Rms(const std::vector<int>& x)
{
	double mean = 0, power = 0;
	for(int v : x)
		mean += v;
	mean /= double(x.size());
	for(int v : x)
		power += (v - mean) * (v - mean);
	return std::sqrt(power / double(x.size()));
}

class WindowSound : public testing::Test
{
protected:
	void SetUp() override
	{
		ZORVEXA_REQUIRE_NATIVE_PROGRAM();
		const std::string missing = eXSession::Missing();
		ASSERT_TRUE(missing.empty()) << missing << "is missing: the set-up installs it";
		root = std::make_unique<eRomRoot>(eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		xOptions::eOptionB::SortByOrder(); // the menu's order, as the program's start-up sorts
		xTools::eHeadless h;
		h.RunFrames(50);
		boot = PictureOf(h);
		ASSERT_NE(boot.At(0, 0), RED_BORDER);
	}

	// Stores `code` at 8000h as a snapshot that starts it with interrupts off.
	void MakeSnapshot(const std::string& path, const std::vector<byte>& code)
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		eVazeze& m = h.Machine();
		for(size_t i = 0; i < code.size(); ++i)
			m.Memory()->WriteByte(word(0x8000 + i), code[i]);
		m.CPU()->pc = 0x8000;
		m.CPU()->iff1 = m.CPU()->iff2 = 0;
		ASSERT_TRUE(xSnapshot::Store(&m, path.c_str())) << path;
	}

	// Opens the snapshot of `code` through the browser with the options given, lets it
	// settle, records `span` of wall time and quits.
	void Play(const std::vector<byte>& code, const std::vector<std::pair<std::string, std::string>>& options,
		std::chrono::milliseconds span, eRecording* out)
	{
		const std::string games = root->Dir() + "/games";
		mkdir(games.c_str(), 0755);
		const std::string sna = games + "/program.sna";
		ASSERT_NO_FATAL_FAILURE(MakeSnapshot(sna, code));
		auto all = options;
		all.push_back({"last_file", sna});
		WriteOptions(root->Dir(), all);
		const std::string raw = root->Dir() + "/audio.raw";
		std::remove(raw.c_str());

		eXSession x;
		ASSERT_TRUE(x.Start());
		ASSERT_TRUE(x.Run(ZORVEXA_PROGRAM, root->Dir(),
			{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, "SDL_DISKAUDIODELAY=93"}));
		ASSERT_TRUE(ShowsPicture(x, boot, 20s)) << "the boot menu\n" << x.Log();
		ASSERT_TRUE(x.Tap("Escape"));
		ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 10s));
		ASSERT_TRUE(x.Tap("Control_L"));
		ASSERT_TRUE(Highlights(x, BrowserLines(3), SELECTION_565, 0, 10s)) << "the browser on \"..\"";
		ASSERT_TRUE(Step(x, "Down", BrowserLines(3), SELECTION_565, 1));
		ASSERT_TRUE(x.Tap("Control_L"));
		ASSERT_TRUE(x.WaitFor(
			[](const eFrame& f) {
				const ePicture p = f.Picture();
				return p.At(0, 0) == RED_BORDER && Highlighted(p, BrowserLines(3), SELECTION_565) == -1;
			},
			10s))
			<< "the program's red border, with the browser closed";
		std::this_thread::sleep_for(1s); // the queue fills up to the throttle

		const eDiskAudio audio(raw);
		// The moments at which a whole request had reached the file (stdio may write one
		// in parts).
		std::vector<eDiskAudio::eGrowth> seen = audio.Watch(span);
		std::erase_if(seen, [](const eDiskAudio::eGrowth& g) { return g.size % REQUEST != 0; });
		ASSERT_TRUE(x.Press({"Return", "Escape"}));
		EXPECT_EQ(x.WaitExit(20s), 0) << x.Log();
		ASSERT_GE(seen.size(), 2u) << "the audio file did not grow";
		out->bytes = seen.back().size - seen.front().size;
		out->wall = std::chrono::duration<double>(seen.back().at - seen.front().at).count();
		EXPECT_EQ(audio.Size() % PAIR, 0u) << "the file holds whole stereo pairs";
		ASSERT_TRUE(audio.Read(seen.front().size, seen.back().size, &out->left, &out->right));
	}

	// The checks shared by every tone: real time, gapless, at its pitch.
	void ExpectTone(const eRecording& r, double hz)
	{
		const double seconds = double(r.bytes) / (SAMPLE_RATE * PAIR);
		EXPECT_NEAR(seconds / r.wall, 1.0, 0.02) << r.bytes << " bytes in " << r.wall << " s";
		const double threshold = Middle(r.left);
		EXPECT_GT(High(r.left) - Low(r.left), 1000) << "silent";
		EXPECT_NEAR(CrossingFrequency(r.left, threshold, SAMPLE_RATE), hz, 0.5);
		// The tone's own cycles measure the emulated time: a pause in the emulation would
		// leave a gap of silence, a machine running too fast more cycles than wall time.
		const double emulated = Crossings(r.left, threshold) / hz;
		EXPECT_NEAR(emulated / r.wall, 1.0, 0.02) << emulated << " s emulated in " << r.wall << " s";
	}

	std::unique_ptr<eRomRoot> root;
	ePicture boot;
};
} // namespace

TEST_F(WindowSound, BeeperPlaysAtItsPitchInRealTime)
{
	eRecording r;
	ASSERT_NO_FATAL_FAILURE(Play(BEEPER, {{"sound", "beeper"}, {"volume", "100%"}}, 10500ms, &r));
	ASSERT_GT(r.wall, 10.0);
	ExpectTone(r, BEEPER_HZ);
	EXPECT_EQ(r.left, r.right) << "the beeper sounds the same on both sides";
}

TEST_F(WindowSound, AyPlaysAtItsPitchInRealTimeOnTheLeft)
{
	eRecording r;
	ASSERT_NO_FATAL_FAILURE(Play(AY, {{"sound", "ay"}, {"volume", "100%"}, {"ay_stereo", "abc"}}, 10500ms, &r));
	ASSERT_GT(r.wall, 10.0);
	ExpectTone(r, AY_HZ);
	EXPECT_GT(Rms(r.left), 2 * Rms(r.right)) << "channel A lies on the left with abc stereo";
}

TEST_F(WindowSound, VolumeScalesTheStreamAndMuteSilencesIt)
{
	eRecording full, half, mute;
	ASSERT_NO_FATAL_FAILURE(Play(BEEPER, {{"sound", "beeper"}, {"volume", "100%"}}, 3s, &full));
	ASSERT_NO_FATAL_FAILURE(Play(BEEPER, {{"sound", "beeper"}, {"volume", "50%"}}, 3s, &half));
	ASSERT_NO_FATAL_FAILURE(Play(BEEPER, {{"sound", "beeper"}, {"volume", "mute"}}, 3s, &mute));
	ASSERT_GT(Rms(full.left), 1000);
	EXPECT_NEAR(Rms(half.left) / Rms(full.left), 0.5, 0.01);
	EXPECT_NEAR(Rms(half.right) / Rms(full.right), 0.5, 0.01);
	ASSERT_GT(mute.bytes, 2 * SAMPLE_RATE * PAIR) << "the muted program played on";
	EXPECT_EQ(Low(mute.left), 0);
	EXPECT_EQ(High(mute.left), 0);
	EXPECT_EQ(Low(mute.right), 0);
	EXPECT_EQ(High(mute.right), 0);
}
