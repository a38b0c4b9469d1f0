// The program's real-time figures, each printed with its bound and whether it holds:
//   - the latency from a port write, seen on the screen, to the moment its first sample
//     leaves the queue for the device (plus the device's buffer), and requests that found
//     the queue short, through SDL's disk driver at real time;
//   - emulated time against the wall clock: a beeper tone's cycles against the seconds its
//     sound took to reach the disk driver;
//   - with each audio driver (disk, dummy, none): the emulated frames a second, from a frame
//     counter on the screen, and the CPU time of the main thread and of the other threads
//     (SDL's audio thread), a second and a frame, with the menu closed and open.
// Run by bench/realtime.sh on a calm machine: the figures are the host's as much as the
// program's, which is why no test asserts them.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SoundPrograms.h"
#include "tests/support/TestData.h"
#include "tests/window/DiskAudio.h"
#include "tests/window/ToneAnalysis.h"
#include "tests/window/UserSteps.h"
#include "tests/window/WindowFixture.h"
#include "tests/window/WindowPrograms.h"

using namespace std::chrono_literals;
using namespace xTest;

namespace
{
constexpr double SAMPLE_RATE = 44100, FRAMES_A_SECOND = 3500000.0 / 71680.0;
constexpr size_t PAIR = eDiskAudio::PAIR, REQUEST = eDiskAudio::REQUEST;
// How long each figure is measured: MEASURE_SECONDS in the environment, else 10.
const std::chrono::milliseconds MEASURED{int(1000 * (std::getenv("MEASURE_SECONDS") ? std::atof(std::getenv("MEASURE_SECONDS")) : 10))};

// One line of the report: the figure, its bound and whether it holds.
void Figure(const char* name, double value, const char* unit, double low, double high)
{
	const bool holds = value >= low && value <= high;
	char bound[64];
	if(low <= -1e300)
		std::snprintf(bound, sizeof(bound), "<= %g", high);
	else if(high >= 1e300)
		std::snprintf(bound, sizeof(bound), ">= %g", low);
	else
		std::snprintf(bound, sizeof(bound), "%g to %g", low, high);
	std::printf("%-58s %10.3f %-6s bound %-16s %s\n", name, value, unit, bound, holds ? "holds" : "DOES NOT HOLD");
	std::fflush(stdout);
}
constexpr double NONE = 1e301;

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


// The CPU time (seconds) and wake-ups (the times a thread gave up the processor to wait)
// of a process's main thread and of its other threads (SDL's audio thread) over a span,
// looked at every quarter second: a thread that ends meanwhile (the device closes after a
// second of silence) counts what it used up to its last look, and one that starts counts
// from nothing.
struct eCpu
{
	double main = 0, others = 0;
	double main_wakes = 0, other_wakes = 0;
	bool others_ended = false; // a thread other than the main one ended while watched
};
double Wakes(const std::string& status)
{
	const size_t at = status.find("\nvoluntary_ctxt_switches:");
	return at == std::string::npos ? 0 : std::strtod(status.c_str() + at + 26, nullptr);
}
struct eThreadTimes
{
	double cpu = 0, wakes = 0;
};
// Every thread of `pid` now, by its id.
std::map<std::string, eThreadTimes> ThreadsOf(pid_t pid)
{
	std::map<std::string, eThreadTimes> threads;
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* d = opendir(tasks.c_str());
	while(const dirent* e = d ? readdir(d) : nullptr)
	{
		if(e->d_name[0] == '.')
			continue;
		std::string stat, status;
		if(!ReadFile(tasks + "/" + e->d_name + "/schedstat", &stat) || !ReadFile(tasks + "/" + e->d_name + "/status", &status))
			continue;
		threads[e->d_name] = {std::strtod(stat.c_str(), nullptr) / 1e9, Wakes(status)};
	}
	if(d)
		closedir(d);
	return threads;
}
eCpu WatchCpu(pid_t pid, std::chrono::milliseconds span)
{
	std::map<std::string, eThreadTimes> first = ThreadsOf(pid), last = first;
	std::map<std::string, bool> present;
	for(const auto end = std::chrono::steady_clock::now() + span; std::chrono::steady_clock::now() < end;)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(250));
		const std::map<std::string, eThreadTimes> now = ThreadsOf(pid);
		for(auto& [tid, seen] : present)
			seen = now.count(tid) != 0;
		for(const auto& [tid, times] : now)
		{
			first.try_emplace(tid, eThreadTimes{});
			last[tid] = times;
			present[tid] = true;
		}
	}
	eCpu cpu;
	const std::string main = std::to_string(pid);
	for(const auto& [tid, times] : last)
	{
		const double used = times.cpu - first[tid].cpu, wakes = times.wakes - first[tid].wakes;
		(tid == main ? cpu.main : cpu.others) += used;
		(tid == main ? cpu.main_wakes : cpu.other_wakes) += wakes;
		cpu.others_ended |= tid != main && !present[tid];
	}
	return cpu;
}

// The frame counter's count on the screen and when it was read; -1 when it is not shown.
struct eCount
{
	int frames = -1;
	eClock::time_point at;
};

class RealTime : public eWindowFixture
{
protected:
	std::vector<std::string> Driver(const std::string& name, const std::string& raw)
	{
		if(name == "disk")
			return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, eDiskAudio::DELAY};
		return {"SDL_AUDIODRIVER=" + std::string(name == "none" ? "nonexistent" : name)};
	}
	eCount Count()
	{
		eCount c;
		x.WaitFor([&](const eFrame& f) {
			c.at = eClock::now();
			return (c.frames = ShownFrames(f.Picture())) >= 0;
		},
			20s);
		return c;
	}
	static double Frames(const eCount& a, const eCount& b) { return double((b.frames - a.frames) & 0xFFFF); }
	static double Seconds(eClock::time_point a, eClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

	void Quit()
	{
		ASSERT_TRUE(x.Press({"Return", "Escape"}));
		x.WaitExit(20s);
		x.Release({"Return", "Escape"});
	}
	std::string Raw() const { return root->Dir() + "/audio.raw"; }
};
} // namespace

TEST_F(RealTime, LatencyFromAPortWriteToTheDevice)
{
	ASSERT_NO_FATAL_FAILURE(OpenProgram(MARKS, {{"sound", "beeper"}, {"volume", "100%"}}, Driver("disk", Raw()), RED_BORDER));
	const eDiskAudio audio(Raw());
	ASSERT_TRUE(audio.WaitForSize(audio.Size() + 176400, 20s)); // the queue filled up to the throttle
	const std::vector<eSighting> seen = Watch(x, audio, std::max(MEASURED, 12000ms));
	ASSERT_NO_FATAL_FAILURE(Quit());
	std::vector<int> left, right;
	ASSERT_TRUE(audio.Read(0, audio.Size() / PAIR * PAIR, &left, &right));
	const std::vector<double> latencies = Latencies(seen, left);
	ASSERT_GE(latencies.size(), 8u) << "too few turns of the border were measured";
	Figure("latency, port write to the device, longest (ms)", *std::max_element(latencies.begin(), latencies.end()), "ms", -NONE, 60);
	Figure("latency, port write to the device, mean (ms)",
		std::accumulate(latencies.begin(), latencies.end(), 0.0) / double(latencies.size()), "ms", -NONE, 60);
	Figure("samples of silence (requests found short)", Underruns(seen, left, right), "pairs", -NONE, 0);
}

TEST_F(RealTime, EmulatedAgainstWallTime)
{
	ASSERT_NO_FATAL_FAILURE(OpenProgram(WithBorder(2, BEEPER_LOOP), {{"sound", "beeper"}, {"volume", "100%"}},
		Driver("disk", Raw()), RED_BORDER));
	const eDiskAudio audio(Raw());
	ASSERT_TRUE(audio.WaitForSize(audio.Size() + 176400, 20s));
	std::vector<eDiskAudio::eGrowth> seen = audio.Watch(MEASURED);
	std::erase_if(seen, [](const eDiskAudio::eGrowth& g) { return g.size % PAIR != 0; });
	ASSERT_NO_FATAL_FAILURE(Quit());
	ASSERT_GE(seen.size(), 2u) << "the audio file did not grow";
	std::vector<int> left, right;
	ASSERT_TRUE(audio.Read(seen.front().size, seen.back().size, &left, &right));
	const double wall = Seconds(seen.front().at, seen.back().at);
	const eTone t = ToneOf(left, SAMPLE_RATE);
	Figure("sound played against wall time (disk driver)", double(left.size()) / SAMPLE_RATE / wall, "", 0.98, 1.02);
	Figure("emulated time (the tone's cycles) against wall time", t.cycles / BEEPER_LOOP_HZ / wall, "", 0.98, 1.02);
}

// The frames a second and the CPU of the program with each audio driver, with the menu
// closed and open.
TEST_F(RealTime, PaceAndCpuWithEachAudioDriver)
{
	for(const std::string driver : {"disk", "dummy", "none"})
	{
		const size_t logged = x.Log().size(); // the log of the runs before
		ASSERT_NO_FATAL_FAILURE(OpenProgram(FRAME_COUNTER, {}, Driver(driver, Raw()), RED_BORDER));
		const pid_t pid = x.Pid();
		// Past the opening and the program's judgement of the device's clock (some 5 s
		// after the device starts); the dummy driver's is off.
		std::this_thread::sleep_for(5s);
		const auto judged = eClock::now() + 20s;
		while(driver == "dummy" && x.Log().find("host clock", logged) == std::string::npos && eClock::now() < judged)
			std::this_thread::sleep_for(100ms);
		const size_t said = x.Log().find("zorvexa: the sound device runs at", logged);
		std::printf("%s driver: %s\n", driver.c_str(),
			said == std::string::npos ? "paced by the device (or the clock without one)"
									  : x.Log().substr(said + 9, x.Log().find('\n', said) - said - 9).c_str());
		const eCount c0 = Count();
		const eCpu closed = WatchCpu(pid, MEASURED);
		const eCount c1 = Count();
		ASSERT_GE(c0.frames, 0);
		ASSERT_GE(c1.frames, 0);
		const double seconds = Seconds(c0.at, c1.at), frames = Frames(c0, c1);
		const std::string name = "frames a second, " + driver + " driver";
		Figure(name.c_str(), frames / seconds, "", FRAMES_A_SECOND * 0.99, FRAMES_A_SECOND * 1.01);
		// A second of each thread, and with frames running a frame of each.
		const auto cpu = [&](const char* when, const eCpu& c, double secs, double n) {
			const std::string at = driver + ", " + when + ": ";
			const std::string audio = c.others_ended ? "other threads (audio, closed meanwhile)" : "other threads (audio)";
			Figure((at + "main thread, % of a core").c_str(), 100 * c.main / secs, "%", -NONE, 10);
			Figure((at + audio + ", % of a core").c_str(), 100 * c.others / secs, "%", -NONE, 5);
			if(n > 0)
			{
				Figure((at + "main thread a frame (us)").c_str(), 1e6 * c.main / n, "us", -NONE, 2048);
				Figure((at + "other threads a frame (us)").c_str(), 1e6 * c.others / n, "us", -NONE, 1024);
			}
			Figure((at + "main thread wake-ups a second").c_str(), c.main_wakes / secs, "", -NONE, 200);
			Figure((at + "other threads' wake-ups a second").c_str(), c.other_wakes / secs, "", -NONE, 200);
		};
		cpu("menu closed", closed, seconds, frames);

		// The menu open: a machine the menu pauses runs no frame, so only the figures a
		// second are given, and the frames it ran meanwhile.
		ASSERT_TRUE(x.Tap("Escape"));
		ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 20s));
		const eClock::time_point open_at = eClock::now();
		const eCpu open = WatchCpu(pid, MEASURED);
		const eClock::time_point closed_at = eClock::now();
		ASSERT_TRUE(x.Tap("Escape"));
		const eCount c2 = Count();
		ASSERT_GE(c2.frames, 0);
		const double open_seconds = Seconds(open_at, closed_at);
		Figure((driver + ", menu open: frames a second (at most)").c_str(), Frames(c1, c2) / open_seconds, "", -NONE, NONE);
		cpu("menu open", open, open_seconds, 0);
		ASSERT_NO_FATAL_FAILURE(Quit());
	}
}
