// Sound through the real program: small Z80 programs of the test's own, stored as
// snapshots by the headless machine and opened in the program through the menu's file
// browser, play through SDL's disk audio driver, which appends every request of the device
// to a file. The file must hold 44100 Hz signed 16-bit stereo at the programs' pitch, as
// many samples as the emulated time they stand for, at the level the "volume" option sets.
// Everything is counted in samples: how fast the host runs does not change a verdict (the
// pace against the wall clock and the latency are figures of bench/realtime.sh).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/SoundPrograms.h"
#include "tests/window/DiskAudio.h"
#include "tests/window/ToneAnalysis.h"
#include "tests/window/WindowFixture.h"
#include "tests/window/WindowPrograms.h"

using namespace std::chrono_literals;
using namespace xTest;

namespace
{
constexpr double SAMPLE_RATE = 44100;
constexpr size_t PAIR = eDiskAudio::PAIR;
constexpr size_t SECOND = size_t(SAMPLE_RATE) * PAIR; // bytes of sound

// A red border, then the beeper loop or the AY tone.
const std::vector<byte> BEEPER = WithBorder(2, BEEPER_LOOP);
const std::vector<byte> AY = WithBorder(2, AY_TONE);

struct eRecording
{
	std::vector<int> left, right;
};

class WindowSound : public eWindowFixture
{
protected:
	// Plays `code` with `options` and records `seconds` of its sound, after the first second
	// (the queue filling up to the throttle); then quits. The waits allow for a slow host.
	void Play(const std::vector<byte>& code, const std::vector<std::pair<std::string, std::string>>& options,
		double seconds, eRecording* out)
	{
		const std::string raw = root->Dir() + "/audio.raw";
		std::remove(raw.c_str());
		ASSERT_NO_FATAL_FAILURE(OpenProgram(
			code, options, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, eDiskAudio::DELAY}, RED_BORDER));
		const eDiskAudio audio(raw);
		const size_t from = (audio.Size() + SECOND) / PAIR * PAIR, to = from + size_t(seconds * SAMPLE_RATE) * PAIR;
		ASSERT_TRUE(audio.WaitForSize(to, 60s)) << "the sound stopped at " << audio.Size() << " bytes";
		ASSERT_TRUE(x.Press({"Return", "Escape"}));
		EXPECT_EQ(x.WaitExit(20s), 0) << x.Log();
		ASSERT_TRUE(x.Release({"Return", "Escape"}));
		EXPECT_EQ(audio.Size() % PAIR, 0u) << "the file holds whole stereo pairs";
		ASSERT_TRUE(audio.Read(from, to, &out->left, &out->right));
	}

	// The tone at its pitch over most of its cycles (a request that found the queue short, on
	// a host too busy, plays silence, which makes one cycle longer; it is left out).
	static void ExpectTone(const eRecording& r, double hz)
	{
		EXPECT_GT(High(r.left) - Low(r.left), 1000) << "silent";
		const eTone t = ToneOf(r.left, SAMPLE_RATE);
		std::printf("%.3f Hz over %d cycles, %zu of another length\n", t.hz, t.cycles, t.odd);
		EXPECT_NEAR(t.hz, hz, 0.5);
		EXPECT_GT(double(t.cycles), 0.9 * hz * double(r.left.size()) / SAMPLE_RATE) << "the tone is missing in places";
		EXPECT_LT(t.odd, size_t(t.cycles) / 10) << "the tone's cycles are uneven";
	}
};
} // namespace

TEST_F(WindowSound, BeeperPlaysAtItsPitch)
{
	eRecording r;
	ASSERT_NO_FATAL_FAILURE(Play(BEEPER, {{"sound", "beeper"}, {"volume", "100%"}}, 10, &r));
	ExpectTone(r, BEEPER_LOOP_HZ);
	EXPECT_EQ(r.left, r.right) << "the beeper sounds the same on both sides";
}

TEST_F(WindowSound, AyPlaysAtItsPitchOnTheLeft)
{
	eRecording r;
	ASSERT_NO_FATAL_FAILURE(Play(AY, {{"sound", "ay"}, {"volume", "100%"}, {"ay_stereo", "abc"}}, 10, &r));
	ExpectTone(r, AY_TONE_HZ);
	EXPECT_GT(Rms(r.left), 2 * Rms(r.right)) << "channel A lies on the left with abc stereo";
}

TEST_F(WindowSound, VolumeScalesTheStreamAndMuteSilencesIt)
{
	eRecording full, half, mute;
	ASSERT_NO_FATAL_FAILURE(Play(BEEPER, {{"sound", "beeper"}, {"volume", "100%"}}, 3, &full));
	ASSERT_NO_FATAL_FAILURE(Play(BEEPER, {{"sound", "beeper"}, {"volume", "50%"}}, 3, &half));
	ASSERT_NO_FATAL_FAILURE(Play(BEEPER, {{"sound", "beeper"}, {"volume", "mute"}}, 3, &mute));
	ASSERT_GT(Rms(full.left), 1000);
	EXPECT_NEAR(Rms(half.left) / Rms(full.left), 0.5, 0.01);
	EXPECT_NEAR(Rms(half.right) / Rms(full.right), 0.5, 0.01);
	EXPECT_EQ(Low(mute.left), 0);
	EXPECT_EQ(High(mute.left), 0);
	EXPECT_EQ(Low(mute.right), 0);
	EXPECT_EQ(High(mute.right), 0);
}

// Without a sound device the program says so once and goes on silent, the picture moving
// and the keys reaching the machine. (Its pace by the clock is AudioOutput's test.)
TEST_F(WindowSound, WithoutASoundDeviceTheMachineRunsOnInSilence)
{
	ASSERT_NO_FATAL_FAILURE(OpenProgram(FRAME_COUNTER, {}, {"SDL_AUDIODRIVER=nonexistent"}, RED_BORDER));
	int first = -1;
	ASSERT_TRUE(x.WaitFor([&](const eFrame& f) { return (first = ShownFrames(f.Picture())) >= 0; }, 20s))
		<< "no frame count on the screen";
	ASSERT_TRUE(x.WaitFor([&](const eFrame& f) {
		const int n = ShownFrames(f.Picture());
		return n >= 0 && ((n - first) & 0xFFFF) >= 100;
	},
		60s))
		<< "the frame count did not move on from " << first;

	// SPACE held turns the border green; let go, it is red again.
	ASSERT_TRUE(x.Press({"Shift_L"}));
	EXPECT_TRUE(x.WaitFor([](const eFrame& f) { return f.Picture().At(0, 0) == GREEN_BORDER; }, 20s)) << "SPACE";
	ASSERT_TRUE(x.Tap("Shift_L"));
	EXPECT_TRUE(x.WaitFor([](const eFrame& f) { return f.Picture().At(0, 0) == RED_BORDER; }, 20s)) << "SPACE let go";

	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0) << x.Log();
	ASSERT_TRUE(x.Release({"Return", "Escape"}));
	// The program's own lines (a sanitizer build adds its report at exit).
	std::vector<std::string> lines;
	const std::string log = x.Log();
	for(size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
		if(log.compare(at, 8, "zorvexa:") == 0)
			lines.push_back(log.substr(at, end - at));
	ASSERT_EQ(lines.size(), 1u) << log;
	EXPECT_NE(lines[0].find("no sound"), std::string::npos) << log;
}
