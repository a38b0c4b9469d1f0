// Sound through the real program: small Z80 programs of the test's own, stored as
// snapshots by the headless machine and opened in the program through the menu's file
// browser, play through SDL's disk audio driver, which consumes the sound at about real
// time (one request of 529 stereo pairs every 12 ms) and appends it to a file. The file
// must hold 44100 Hz signed 16-bit stereo at the programs' pitch, gapless, produced as fast
// as the wall clock runs (the audio queue is the machine's only pacing), and at the level
// the "volume" option sets.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "board/Memory.h"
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
constexpr size_t PAIR = eDiskAudio::PAIR, REQUEST = eDiskAudio::REQUEST;
constexpr word RED_BORDER = xPlatform::palette16[2];

// A red border, then the beeper loop or the AY tone.
const std::vector<byte> BEEPER = WithBorder(2, BEEPER_LOOP);
constexpr double BEEPER_HZ = BEEPER_LOOP_HZ;
const std::vector<byte> AY = WithBorder(2, AY_TONE);
constexpr double AY_HZ = AY_TONE_HZ;

// Marks that the picture and the sound show at the same moment of the emulation: half a
// second of a beeper tone under a red border, then half a second of a steady level under a
// green one, and again. The tone swings between MIC alone (level 1000) and EAR with MIC
// (9192), the steady part is EAR alone (8192): the program's sound is never 0, which is
// what the device plays when the queue runs dry.
const std::vector<byte> MARKS = {
	0x21, 0x14, 0x05, // tone: LD HL,1300 (half periods of 1354 T-states)
	0x16, 0x0A,		  // LD D,0Ah (red border, MIC)
	0x7A,			  // half: LD A,D
	0xD3, 0xFE,		  // OUT (FEh),A
	0xEE, 0x10,		  // XOR 10h (EAR)
	0x57,			  // LD D,A
	0x06, 100,		  // LD B,100
	0x10, 0xFE,		  // DJNZ $
	0x2B,			  // DEC HL
	0x7C,			  // LD A,H
	0xB5,			  // OR L
	0x20, 0xF1,		  // JR NZ,half
	0x3E, 0x14,		  // steady: LD A,14h (green border, EAR)
	0xD3, 0xFE,		  // OUT (FEh),A
	0x21, 0x14, 0x05, // LD HL,1300
	0x06, 100,		  // wait: LD B,100
	0x10, 0xFE,		  // DJNZ $
	0x2B,			  // DEC HL
	0x7C,			  // LD A,H
	0xB5,			  // OR L
	0x20, 0xF7,		  // JR NZ,wait
	0x18, 0xDA,		  // JR tone
};
constexpr int STEADY_LEVEL = 8192;

// Counts the frames in the first two bytes of the screen (black on white) and shows SPACE
// on the border: green while it is held, red otherwise.
const std::vector<byte> FRAME_COUNTER = {
	0x21, 0x00, 0x58, // LD HL,5800h
	0x36, 0x38,		  // LD (HL),38h  (white paper, black ink)
	0x23,			  // INC HL
	0x36, 0x38,		  // LD (HL),38h
	0xFB,			  // frame: EI
	0x76,			  // HALT
	0x2A, 0x00, 0x40, // LD HL,(4000h)
	0x23,			  // INC HL
	0x22, 0x00, 0x40, // LD (4000h),HL
	0x3E, 0x7F,		  // LD A,7Fh
	0xDB, 0xFE,		  // IN A,(FEh)  (SPACE in bit 0, 0 while held)
	0x1F,			  // RRA
	0x3E, 0x02,		  // LD A,2
	0x38, 0x02,		  // JR C,$+4
	0x3E, 0x04,		  // LD A,4
	0xD3, 0xFE,		  // OUT (FEh),A
	0x18, 0xE8,		  // JR frame
};

// The frame count that FRAME_COUNTER shows: 16 pixels from the paper's top left corner.
int ShownFrames(const ePicture& p)
{
	int n = 0;
	for(int x = 0; x < 16; ++x)
	{
		const word c = p.At(32 + x, 24);
		if(c != xPlatform::palette16[0] && c != xPlatform::palette16[7])
			return -1;
		n |= (c == xPlatform::palette16[0]) << ((x < 8 ? 7 : 15) - x % 8);
	}
	return n;
}
constexpr word GREEN_BORDER = xPlatform::palette16[4];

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

using eClock = std::chrono::steady_clock;

// One look at the program from outside: the size of its audio file, then the colours of
// the picture's left border column. A block counts as written no later than `at`; a
// picture not yet seen had not been sent before `at` either.
struct eSighting
{
	eClock::time_point at;
	size_t bytes = 0;
	int red = 0, green = 0; // rows of the column in each colour
	word top = 0, bottom = 0;
};

// Looks at the program every half millisecond for `span`.
std::vector<eSighting> Watch(const eXSession& x, const eDiskAudio& audio, std::chrono::milliseconds span)
{
	std::vector<eSighting> seen;
	eFrame f;
	const auto end = eClock::now() + span;
	while(eClock::now() < end)
	{
		eSighting s;
		s.bytes = audio.Size();
		s.at = eClock::now();
		if(x.Grab(&f) && f.width == 400 && f.height == ePicture::HEIGHT)
		{
			for(int y = 0; y < ePicture::HEIGHT; ++y)
			{
				s.red += f.At(40, y) == RED_BORDER;
				s.green += f.At(40, y) == GREEN_BORDER;
			}
			s.top = f.At(40, 0);
			s.bottom = f.At(40, ePicture::HEIGHT - 1);
			seen.push_back(s);
		}
		std::this_thread::sleep_for(std::chrono::microseconds(500));
	}
	return seen;
}

struct eTurn
{
	bool to_green;
	eClock::time_point at;
};

// The border's turns, each at the look before the one that first showed it. Only turns
// first seen part of the way down the column count: the port write then lay in the
// visible part of its frame, so the picture sent right after that frame shows it.
std::vector<eTurn> BorderTurns(const std::vector<eSighting>& seen)
{
	std::vector<eTurn> turns;
	for(size_t i = 1; i < seen.size(); ++i)
	{
		const eSighting &a = seen[i - 1], &b = seen[i];
		for(const bool to_green : {true, false})
		{
			const word from = to_green ? RED_BORDER : GREEN_BORDER, to = to_green ? GREEN_BORDER : RED_BORDER;
			const int old_rows = to_green ? a.red : a.green, new_rows = to_green ? b.green : b.red;
			if(old_rows == ePicture::HEIGHT && new_rows > 0 && new_rows < ePicture::HEIGHT && b.top == from &&
				b.bottom == to)
				turns.push_back({to_green, a.at});
		}
	}
	return turns;
}

// Where the steady level starts (the turn to green) and ends (back to red), as sample
// indices: the first sample at the new level, never earlier than the port write.
std::vector<std::pair<size_t, bool>> SoundTurns(const std::vector<int>& left)
{
	constexpr size_t MIN_RUN = 200;
	std::vector<std::pair<size_t, bool>> turns;
	size_t run = 0;
	for(size_t i = 0; i <= left.size(); ++i)
	{
		if(i < left.size() && std::abs(left[i] - STEADY_LEVEL) <= 300)
		{
			++run;
			continue;
		}
		if(run >= MIN_RUN)
		{
			turns.push_back({i - run, true});
			if(i < left.size())
				turns.push_back({i, false});
		}
		run = 0;
	}
	return turns;
}

// When each request left the queue, at the latest, from what the watch saw of the file:
// stdio passes the blocks on in pieces of its own size. A file of n bytes means that the
// request holding byte n - 1 has been taken; the driver waits SDL_DISKAUDIODELAY between
// requests, so the one k requests before left at least k delays earlier.
std::map<size_t, eClock::time_point> LeftQueue(const std::vector<eSighting>& seen)
{
	std::map<size_t, eClock::time_point> left;
	for(size_t i = 1; i < seen.size(); ++i)
	{
		if(seen[i].bytes == seen[i - 1].bytes)
			continue;
		const size_t last = (seen[i].bytes + REQUEST - 1) / REQUEST - 1;
		for(size_t k = 0; k < 8 && k <= last; ++k)
		{
			const eClock::time_point at = seen[i].at - eDiskAudio::DELAY_MS * int(k);
			const auto [found, added] = left.try_emplace(last - k, at);
			if(!added)
				found->second = std::min(found->second, at);
		}
	}
	return left;
}

// From the moment a port write showed on the screen to the moment the request holding its
// first sample left the queue, plus the device's buffer of one request: an upper bound of
// the latency of every turn measured.
std::vector<double> Latencies(const std::vector<eSighting>& seen, const std::vector<int>& left)
{
	const std::map<size_t, eClock::time_point> left_queue = LeftQueue(seen);
	const std::vector<std::pair<size_t, bool>> sound = SoundTurns(left);
	std::vector<double> latencies;
	for(const eTurn& t : BorderTurns(seen))
	{
		for(const auto& [sample, to_green] : sound)
		{
			const auto gone = left_queue.find(sample * PAIR / REQUEST);
			if(to_green != t.to_green || gone == left_queue.end() || gone->second <= t.at ||
				gone->second > t.at + 400ms)
				continue;
			latencies.push_back(std::chrono::duration<double, std::milli>(gone->second - t.at).count() +
				1000.0 * REQUEST / (SAMPLE_RATE * PAIR));
			break;
		}
	}
	return latencies;
}

// The samples that left the queue while the watch lasted; a pair of exact zeros is a
// request that found the queue short.
int Underruns(const std::vector<eSighting>& seen, const std::vector<int>& left, const std::vector<int>& right)
{
	int zeros = 0;
	for(size_t i = seen.front().bytes / PAIR; i < seen.back().bytes / PAIR && i < left.size(); ++i)
		zeros += left[i] == 0 && right[i] == 0;
	return zeros;
}

// A busy loop on every core while it lives: one process each, in a session of its own, as
// other programs run beside the emulator (the kernel shares the processors between
// sessions before it shares them between the processes of one).
class eBusyCores
{
public:
	eBusyCores()
	{
		for(unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
		{
			const pid_t pid = fork();
			if(pid == 0)
			{
				setsid();
				for(;;)
					__asm__ volatile("");
			}
			if(pid > 0)
				loops.push_back(pid);
		}
	}
	~eBusyCores()
	{
		for(const pid_t pid : loops)
			kill(pid, SIGKILL);
		for(const pid_t pid : loops)
			waitpid(pid, nullptr, 0);
	}
	eBusyCores(const eBusyCores&) = delete;
	eBusyCores& operator=(const eBusyCores&) = delete;

	size_t Count() const { return loops.size(); }

private:
	std::vector<pid_t> loops;
};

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

	// Opens the snapshot of `code` through the browser in a program that `x` runs with the
	// options given and its sound going to `raw`, and lets it settle.
	void Open(eXSession& x, const std::vector<byte>& code, const std::vector<std::pair<std::string, std::string>>& options,
		const std::string& raw)
	{
		std::remove(raw.c_str());
		Open(x, code, options, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, eDiskAudio::DELAY});
	}
	// The same with the environment `env`.
	void Open(eXSession& x, const std::vector<byte>& code, const std::vector<std::pair<std::string, std::string>>& options,
		const std::vector<std::string>& env)
	{
		const std::string games = root->Dir() + "/games";
		mkdir(games.c_str(), 0755);
		const std::string sna = games + "/program.sna";
		ASSERT_NO_FATAL_FAILURE(MakeSnapshot(sna, code));
		auto all = options;
		all.push_back({"last_file", sna});
		WriteOptions(root->Dir(), all);

		ASSERT_TRUE(x.Start());
		ASSERT_TRUE(x.Run(ZORVEXA_PROGRAM, root->Dir(), env));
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
	}

	// Plays `code` as Open does, records `span` of wall time and quits.
	void Play(const std::vector<byte>& code, const std::vector<std::pair<std::string, std::string>>& options,
		std::chrono::milliseconds span, eRecording* out)
	{
		const std::string raw = root->Dir() + "/audio.raw";
		eXSession x;
		ASSERT_NO_FATAL_FAILURE(Open(x, code, options, raw));
		const eDiskAudio audio(raw);
		// The moments at which the file grew by whole pieces of stdio's buffer.
		std::vector<eDiskAudio::eGrowth> seen = audio.Watch(span);
		std::erase_if(seen, [](const eDiskAudio::eGrowth& g) { return g.size % PAIR != 0; });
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif
#else
constexpr bool SANITIZED_BUILD = false;
#endif

// A key's way to the ear: the time from a port write, seen on the screen the moment its
// frame is shown, to the moment its first sample leaves the queue for the device, plus the
// device's buffer. At most 60 ms, and no request finds the queue short, also while every
// core of the machine is busy. A sanitizer build, several times slower, meets the bounds
// calm; with every core busy its delays are the sanitizer's, so there it only reports them.
TEST_F(WindowSound, APortWriteIsHeardWithin60MsAndTheDeviceNeverRunsDry)
{
	const std::string raw = root->Dir() + "/audio.raw";
	eXSession x;
	ASSERT_NO_FATAL_FAILURE(Open(x, MARKS, {{"sound", "beeper"}, {"volume", "100%"}}, raw));
	const eDiskAudio audio(raw);
	std::vector<eSighting> calm = Watch(x, audio, 12s), busy;
	{
		eBusyCores cores;
		ASSERT_EQ(cores.Count(), std::max(1u, std::thread::hardware_concurrency()));
		busy = Watch(x, audio, 12s);
	}
	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0) << x.Log();
	ASSERT_FALSE(calm.empty());
	ASSERT_FALSE(busy.empty());
	std::vector<int> left, right;
	ASSERT_TRUE(audio.Read(0, audio.Size() / PAIR * PAIR, &left, &right));
	const std::pair<const char*, const std::vector<eSighting>*> parts[] = {{"calm", &calm}, {"every core busy", &busy}};
	for(const auto& [name, seen] : parts)
	{
		const std::vector<double> latencies = Latencies(*seen, left);
		ASSERT_GE(latencies.size(), 8u) << name << ": too few turns of the border were measured";
		const double longest = *std::max_element(latencies.begin(), latencies.end());
		const double mean = std::accumulate(latencies.begin(), latencies.end(), 0.0) / double(latencies.size());
		const int underruns = Underruns(*seen, left, right);
		std::printf("%s: %zu port writes, latency %.1f ms at most, %.1f ms on average, %d samples of silence\n", name,
			latencies.size(), longest, mean, underruns);
		if(SANITIZED_BUILD && seen == &busy)
			continue;
		EXPECT_LE(longest, 60.0) << name;
		EXPECT_EQ(underruns, 0) << name << ": the device played silence";
	}
}

// Without a sound device the program says so once and goes on silent, at the machine's own
// pace of 48.83 frames a second, the picture moving and the keys reaching the machine.
TEST_F(WindowSound, WithoutASoundDeviceTheMachineKeepsItsPaceInSilence)
{
	eXSession x;
	ASSERT_NO_FATAL_FAILURE(Open(x, FRAME_COUNTER, {}, std::vector<std::string>{"SDL_AUDIODRIVER=nonexistent"}));
	const auto shown = [&](eClock::time_point* at) {
		eFrame f;
		*at = eClock::now();
		return x.Grab(&f) ? ShownFrames(f.Picture()) : -1;
	};
	eClock::time_point t0, t1;
	const int n0 = shown(&t0);
	ASSERT_GE(n0, 0) << "no frame count on the screen";
	std::this_thread::sleep_for(10s);
	const int n1 = shown(&t1);
	ASSERT_GE(n1, 0);
	const double seconds = std::chrono::duration<double>(t1 - t0).count();
	std::printf("%.3f frames a second without sound\n", ((n1 - n0) & 0xFFFF) / seconds);
	EXPECT_NEAR(((n1 - n0) & 0xFFFF) / seconds, 3500000.0 / 71680.0, 0.5) << n1 - n0 << " frames in " << seconds << " s";

	// SPACE held turns the border green; let go, it is red again.
	ASSERT_TRUE(x.Press({"Shift_L"}));
	EXPECT_TRUE(x.WaitFor([](const eFrame& f) { return f.Picture().At(0, 0) == GREEN_BORDER; }, 5s)) << "SPACE";
	ASSERT_TRUE(x.Tap("Shift_L"));
	EXPECT_TRUE(x.WaitFor([](const eFrame& f) { return f.Picture().At(0, 0) == RED_BORDER; }, 5s)) << "SPACE let go";

	ASSERT_TRUE(x.Press({"Return", "Escape"}));
	EXPECT_EQ(x.WaitExit(20s), 0) << x.Log();
	// The program's own lines (a sanitizer build adds its report at exit).
	std::vector<std::string> lines;
	const std::string log = x.Log();
	for(size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
		if(log.compare(at, 8, "zorvexa:") == 0)
			lines.push_back(log.substr(at, end - at));
	ASSERT_EQ(lines.size(), 1u) << log;
	EXPECT_NE(lines[0].find("no sound"), std::string::npos) << log;
}
