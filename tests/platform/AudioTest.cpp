// The audio queue, the pacer that says when the machine emulates its next frame, and the
// throttle that holds it back until then, with a device (or the wall clock) that takes the
// queue's bytes in requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/Audio.h"
#include "platform/AudioRing.h"
#include "tests/platform/FakeHandler.h"

using namespace xPlatform;

namespace
{
using namespace std::chrono_literals;
using eTime = eAudioPacer::eTime;
using eSpan = eAudioPacer::eSpan;

std::vector<dword> Samples(size_t n, dword first)
{
	std::vector<dword> v(n);
	std::iota(v.begin(), v.end(), first);
	return v;
}

// Stereo pairs of frame n: 903.168 a frame on average, as the sound devices make them.
size_t FramePairs(std::int64_t n)
{
	const auto upto = [](std::int64_t k) { return std::int64_t(std::floor(double(k) * 903.168)); };
	return size_t(upto(n + 1) - upto(n));
}

double Ms(eSpan s)
{
	return std::chrono::duration<double, std::milli>(s).count();
}

// The main loop and a sound device on a clock of the test's own. The device takes a request
// every period (late by `device_late` when given); the loop emulates frames while the pacer
// wants them and otherwise rests until its wake time, as the program does, arriving late by
// `loop_late` when given. Every frame's last sample is followed to the request that takes
// it, which gives the longest wait of a sample in the queue.
struct eLoopSim
{
	explicit eLoopSim(dword request) : device_request(request) { pacer.Start(request, start); }

	void Run(eSpan span)
	{
		const eTime end = now + span;
		while(now < end)
		{
			if(device_at <= loop_at)
			{
				now = device_at;
				Request();
				device_at += eSpan(device_request * 1000000000ll / eAudioPacer::BYTES_PER_SECOND);
				if(device_late)
					device_at += device_late();
				continue;
			}
			now = loop_at;
			++wakes;
			while(pacer.WantsFrame(queued, now))
				EmulateFrame();
			eTime wake = pacer.WakeAt(queued, now);
			if(wake == eTime::max())
				wake = now + 10ms; // the device is late: look again in a while
			loop_at = std::max(wake, now + 1us) + (loop_late ? loop_late() : eSpan(0));
		}
	}

	void EmulateFrame()
	{
		const dword bytes = dword(FramePairs(frames++) * 4);
		made += bytes;
		queued += bytes;
		pending.push_back({made, now});
	}

	void Request()
	{
		pacer.Took(device_request, now);
		if(queued < device_request)
		{
			++underruns;
			return;
		}
		queued -= device_request;
		taken += device_request;
		while(!pending.empty() && pending.front().end <= taken)
		{
			longest_wait = std::max(longest_wait, now - pending.front().at);
			pending.pop_front();
		}
	}

	struct eMade
	{
		std::uint64_t end; // stream position after the frame's last byte
		eTime at;
	};
	const eTime start = eTime() + 1h;
	eTime now = start;
	dword device_request;
	eTime device_at = start + eSpan(device_request * 1000000000ll / eAudioPacer::BYTES_PER_SECOND);
	eTime loop_at = start;
	int wakes = 0;
	eAudioPacer pacer;
	std::function<eSpan()> loop_late, device_late;
	dword queued = 0;
	std::uint64_t made = 0, taken = 0;
	std::int64_t frames = 0;
	int underruns = 0;
	eSpan longest_wait{};
	std::deque<eMade> pending;
};
} // namespace

TEST(AudioRing, ExactRequestsOnlyAndUnderrunKeepsTheBytes)
{
	auto ring = std::make_unique<eAudioRing>();
	const std::vector<dword> s = Samples(4095, 1);
	ring->Append(s.data(), dword(s.size() * 4));
	std::vector<dword> out(4096, 0xFFFFFFFF);
	EXPECT_FALSE(ring->Take(out.data(), 16384));
	EXPECT_EQ(ring->Queued(), 16380u);
	EXPECT_EQ(out[0], 0xFFFFFFFFu);
	const dword one = 4096;
	ring->Append(&one, 4);
	EXPECT_TRUE(ring->Take(out.data(), 16384));
	EXPECT_EQ(out, Samples(4096, 1));
	EXPECT_EQ(ring->Queued(), 0u);
}

TEST(AudioRing, CompactionKeepsTheOrder)
{
	auto ring = std::make_unique<eAudioRing>();
	dword next_in = 0, next_out = 0;
	std::vector<dword> out(4096);
	// Frames of 882 samples in, requests of 4096 out: read passes the middle several times.
	for(int round = 0; round < 200; ++round)
	{
		const std::vector<dword> frame = Samples(882, next_in);
		ASSERT_EQ(ring->Append(frame.data(), dword(frame.size() * 4)), frame.size() * 4);
		next_in += 882;
		if(ring->Queued() > 16384)
		{
			ASSERT_TRUE(ring->Take(out.data(), 16384));
			for(dword v : out)
				ASSERT_EQ(v, next_out++);
		}
	}
	EXPECT_GT(next_out, 30000u);
}

TEST(AudioRing, OverflowIsDroppedNotWrittenPastTheEnd)
{
	auto ring = std::make_unique<eAudioRing>();
	std::vector<byte> big(eAudioRing::SIZE + 100, 0x5A);
	EXPECT_EQ(ring->Append(big.data(), dword(big.size())), eAudioRing::SIZE);
	EXPECT_EQ(ring->Append(big.data(), 4), 0u);
}

TEST(AudioRing, DropTakesWholeRequestsWithoutCopying)
{
	auto ring = std::make_unique<eAudioRing>();
	const std::vector<dword> s = Samples(10, 1);
	ring->Append(s.data(), 40);
	EXPECT_FALSE(ring->Drop(44));
	EXPECT_TRUE(ring->Drop(16));
	std::vector<dword> out(6);
	ASSERT_TRUE(ring->Take(out.data(), 24));
	EXPECT_EQ(out, Samples(6, 5));
}

TEST(AudioQueue, OnlyTheSelectedSourceIsQueuedAndEveryBufferIsEmptied)
{
	eFakeHandler handler;
	auto ring = std::make_unique<eAudioRing>();
	xOptions::eOptionB* volume = xOptions::eOptionB::Find("volume");
	ASSERT_NE(volume, nullptr);
	volume->Value("100%"); // the samples as rendered
	xOptions::eOptionB::Find("sound")->Value("ay");
	handler.sources[0] = Samples(10, 100);
	handler.sources[1] = Samples(20, 200);
	handler.sources[2] = Samples(30, 300);
	QueueAudio(*ring);
	ASSERT_EQ(OpSound(), 1); // the AY
	EXPECT_EQ(ring->Queued(), 80u);
	const std::vector<std::pair<int, dword>> used = {{2, 120}, {1, 80}, {0, 40}};
	EXPECT_EQ(handler.used, used);
	std::vector<dword> out(20);
	ASSERT_TRUE(ring->Take(out.data(), 80));
	EXPECT_EQ(out, Samples(20, 200));
	volume->Value("50%");
}

// Every volume step scales every 16-bit value of both channels as integer arithmetic
// does (x * step / 10, toward zero); silence stays silence.
TEST(AudioQueue, VolumeScalesEveryValueOfBothChannels)
{
	eFakeHandler handler;
	xOptions::eOptionB* volume = xOptions::eOptionB::Find("volume");
	const char* const steps[] = {"mute", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"};
	constexpr int QUARTER = 16384; // samples: a quarter of the values at a time
	for(int step = 0; step <= VOLUME_STEPS; ++step)
	{
		volume->Value(steps[step]);
		ASSERT_EQ(OpVolume(), step);
		for(int first = -32768; first < 32768; first += QUARTER)
		{
			// Left counts up through the quarter, right down from its end.
			std::vector<dword> in(QUARTER);
			for(int i = 0; i < QUARTER; ++i)
				in[i] = dword(word(first + i)) | dword(word(first + QUARTER - 1 - i)) << 16;
			handler.sources[1] = in;
			auto ring = std::make_unique<eAudioRing>(); // a quarter fills it
			QueueAudio(*ring);
			std::vector<dword> out(QUARTER);
			ASSERT_TRUE(ring->Take(out.data(), QUARTER * 4));
			for(int i = 0; i < QUARTER; ++i)
			{
				const int left = first + i, right = first + QUARTER - 1 - i;
				const dword expected = dword(word(left * step / 10)) | dword(word(right * step / 10)) << 16;
				ASSERT_EQ(out[i], expected) << steps[step] << ": " << left << ", " << right;
			}
		}
		handler.sources[1] = std::vector<dword>(900, 0);
		auto ring = std::make_unique<eAudioRing>();
		QueueAudio(*ring);
		std::vector<dword> out(900, 1);
		ASSERT_TRUE(ring->Take(out.data(), 3600));
		EXPECT_EQ(out, std::vector<dword>(900, 0)) << steps[step];
	}
	volume->Value("50%");
}

TEST(AudioQueue, MenuQueuesSilenceAndFastTapeNothing)
{
	eFakeHandler handler;
	auto ring = std::make_unique<eAudioRing>();
	handler.menu = true;
	handler.sources[1] = Samples(20, 1);
	QueueAudio(*ring);
	// Silence of the same length: the device paces the machine as without the menu.
	ASSERT_EQ(ring->Queued(), 80u);
	EXPECT_TRUE(handler.sources[1].empty());
	std::vector<dword> out(20, 0xFFFF);
	ASSERT_TRUE(ring->Take(out.data(), 80));
	EXPECT_EQ(out, std::vector<dword>(20, 0));
	handler.menu = false;
	handler.fast_tape = true;
	handler.sources[1] = Samples(20, 0);
	const size_t asked = handler.used.size();
	QueueAudio(*ring);
	EXPECT_EQ(ring->Queued(), 0u);
	EXPECT_EQ(handler.used.size(), asked); // no source asked during fast tape loading
}

// The device's request sizes: the one asked for, and what a device may give instead.
TEST(AudioPacer, TheDeviceNeverWaitsAndASampleWaitsNoLongerThanTheBound)
{
	for(dword request : {AUDIO_REQUEST_SAMPLES * 4, 4096u, 2048u, 1024u, 8192u, 16384u})
	{
		eLoopSim sim(request);
		sim.Run(2s); // the first requests find the queue empty
		sim.underruns = 0;
		sim.longest_wait = {};
		const std::int64_t frames = sim.frames;
		sim.Run(60s);
		EXPECT_EQ(sim.underruns, 0) << request;
		EXPECT_LE(sim.longest_wait, sim.pacer.QueueLatency()) << request;
		// Emulated time follows the device: 48.83 frames a second.
		EXPECT_NEAR(double(sim.frames - frames) / 60.0, 3500000.0 / 71680.0, 0.05) << request;
		EXPECT_LT(sim.queued, 2 * request + 4000) << request;
	}
}

TEST(AudioPacer, WithTheRequestAskedForAKeyIsHeardWithin60Ms)
{
	eLoopSim sim(AUDIO_REQUEST_SAMPLES * 4);
	sim.Run(10s);
	EXPECT_LE(Ms(sim.pacer.Latency()), 60.0);
	EXPECT_LE(Ms(sim.longest_wait + sim.pacer.Period()), 60.0);
	// The lead leaves the loop room to be late: more than half a frame's time.
	EXPECT_GT(Ms(sim.pacer.Lead()), 10.24);
	// The loop rests between frames and never wakes in vain.
	EXPECT_LE(sim.wakes, sim.frames + 5) << sim.wakes << " wakes for " << sim.frames << " frames";
}

// A real device is seldom exactly on its rate: SDL's disk driver, for one, sleeps the
// request's length and then writes, so its requests come some tens of microseconds late
// each. The loop's wake-ups, set on the nominal rate, come that much early; they still find
// their frame instead of resting again for a moment.
TEST(AudioPacer, ADeviceSlightlySlowerThanItsRateCostsNoExtraWakeUps)
{
	for(std::chrono::microseconds late : {20us, 60us, 150us})
	{
		eLoopSim sim(AUDIO_REQUEST_SAMPLES * 4);
		sim.device_late = [&] { return late; };
		sim.Run(1s);
		sim.underruns = 0;
		const int wakes = sim.wakes;
		const std::int64_t frames = sim.frames;
		sim.Run(20s);
		EXPECT_EQ(sim.underruns, 0) << late.count();
		EXPECT_LE(sim.wakes - wakes, sim.frames - frames + 5) << late.count() << " us late: " << sim.wakes - wakes
															  << " wakes for " << sim.frames - frames << " frames";
		EXPECT_LE(sim.longest_wait, sim.pacer.QueueLatency()) << late.count();
	}
}

TEST(AudioPacer, AMainLoopLateByLessThanTheLeadNeverStarvesTheDevice)
{
	std::mt19937 random(12);
	eLoopSim sim(AUDIO_REQUEST_SAMPLES * 4);
	const eSpan lead = sim.pacer.Lead();
	ASSERT_GE(lead, eAudioPacer::MIN_LEAD);
	sim.Run(1s);
	sim.underruns = 0;
	sim.loop_late = [&] { return eSpan(std::uniform_int_distribution<std::int64_t>(0, (lead - 1ms).count())(random)); };
	sim.Run(60s);
	EXPECT_EQ(sim.underruns, 0);
	// A loop late by more than the lead lets the device go short.
	sim.loop_late = [&] { return lead + 2ms; };
	sim.Run(10s);
	EXPECT_GT(sim.underruns, 0);
}

TEST(AudioPacer, ALateDeviceGetsNoMoreThanItsRequestsAndAStoppedOneStopsTheMachine)
{
	std::mt19937 random(3);
	eLoopSim sim(AUDIO_REQUEST_SAMPLES * 4);
	sim.Run(1s);
	sim.underruns = 0;
	sim.device_late = [&] { return eSpan(std::uniform_int_distribution<std::int64_t>(0, 15000000)(random)); };
	sim.Run(30s);
	EXPECT_EQ(sim.underruns, 0);
	EXPECT_LT(sim.queued, 2 * sim.device_request + 4000) << "the queue does not grow while the device is late";

	// The device stops taking: the machine makes what the next request needs, then waits.
	eAudioPacer& p = sim.pacer;
	const eTime stopped = sim.now;
	dword queued = 0;
	for(eTime t = stopped; t < stopped + 5s; t += 1ms)
		while(p.WantsFrame(queued, t))
			queued += 3612;
	const int spanned = int(std::ceil(Ms(p.Lead()) / Ms(p.Period()))); // requests within the lead
	EXPECT_GE(queued, p.Request() * spanned);
	EXPECT_LT(queued, p.Request() * spanned + 3612);
	EXPECT_EQ(p.WakeAt(queued, stopped + 5s), eTime::max());
}

TEST(AudioPacer, ARequestOfAnotherSizeResizesThePacing)
{
	eAudioPacer p;
	const eTime t0 = eTime() + 1h;
	p.Start(4096, t0);
	EXPECT_NEAR(Ms(p.Period()), 23.22, 0.01);
	p.Took(16384, t0);
	EXPECT_EQ(p.Request(), 16384u);
	EXPECT_NEAR(Ms(p.Period()), 92.88, 0.01);
	EXPECT_EQ(p.Lead(), eAudioPacer::MIN_LEAD);
	// Nothing is wanted until the lead time before the next request, then one request.
	EXPECT_FALSE(p.WantsFrame(0, t0 + p.Period() - p.Lead() - eAudioPacer::EARLY - 1us));
	EXPECT_TRUE(p.WantsFrame(0, t0 + p.Period() - p.Lead() - eAudioPacer::EARLY));
	EXPECT_TRUE(p.WantsFrame(16380, t0 + p.Period() - p.Lead()));
	EXPECT_FALSE(p.WantsFrame(16384, t0 + p.Period() - p.Lead()));
	EXPECT_EQ(p.WakeAt(0, t0), t0 + p.Period() - p.Lead());
}

TEST(AudioOutput, ThrottlePausesTheMachineUntilTheDeviceNeedsAFrame)
{
	eFakeHandler handler;
	xOptions::eOptionB::Find("volume")->Value("100%");
	const eTime t0 = eTime() + 1h;
	auto out = std::make_unique<eAudioOutput>(4096, t0);
	out->Pace(t0);
	EXPECT_EQ(handler.pauses, std::vector<bool>{true}) << "the first request is not yet near";
	out->Pace(t0 + 1ms); // still too early: no second request
	EXPECT_EQ(handler.pauses.size(), 1u);
	const eTime due = out->WakeAt(t0);
	out->Pace(due);
	EXPECT_EQ(handler.pauses, (std::vector<bool>{true, false}));
	handler.sources[1] = Samples(1024, 0);
	out->Queue();
	out->Pace(due);
	EXPECT_EQ(handler.pauses, (std::vector<bool>{true, false, true})) << "the request is there";
	// The device takes it; the next frame is wanted a lead time before the next request.
	std::vector<dword> stream(1024);
	const eTime taken = t0 + out->Pacer().Period();
	ASSERT_TRUE(out->Fill(stream.data(), 4096, taken));
	EXPECT_EQ(stream, Samples(1024, 0));
	EXPECT_EQ(out->WakeAt(taken), taken + out->Pacer().Period() - out->Pacer().Lead());
	EXPECT_FALSE(out->Fill(stream.data(), 4096, taken + out->Pacer().Period()));
	EXPECT_EQ(out->Underruns(), 1u);
	xOptions::eOptionB::Find("volume")->Value("50%");
}

// A step that made far more than a frame's sound (a tape loaded in one go) must not hold
// the machine back until it has played: the newest part is kept, the oldest dropped.
TEST(AudioOutput, AStepOfManyFramesKeepsOnlyTheNewestSound)
{
	eFakeHandler handler;
	xOptions::eOptionB::Find("volume")->Value("100%");
	const eTime t0 = eTime() + 1h;
	auto out = std::make_unique<eAudioOutput>(AUDIO_REQUEST_SAMPLES * 4, t0);
	handler.sources[1] = Samples(16384, 0);
	EXPECT_EQ(out->Queue(), 65536u);
	const dword kept = out->Ring().Queued();
	EXPECT_LE(kept, dword(out->Pacer().MostQueued()));
	EXPECT_GT(kept, dword(out->Pacer().MostQueued()) - 4);
	std::vector<dword> first(1);
	ASSERT_TRUE(out->Fill(first.data(), 4, t0));
	EXPECT_EQ(first[0], 16384 - kept / 4) << "the oldest samples went";
	// One frame at a time stays whole.
	auto whole = std::make_unique<eAudioOutput>(AUDIO_REQUEST_SAMPLES * 4, t0);
	handler.sources[1] = Samples(904, 0);
	whole->Queue();
	EXPECT_EQ(whole->Ring().Queued(), 904u * 4);
	xOptions::eOptionB::Find("volume")->Value("50%");
}

// Without a device the wall clock takes the requests: the machine keeps its pace.
TEST(AudioOutput, TheClockStandsInForAMissingDevice)
{
	eFakeHandler handler;
	const eTime t0 = eTime() + 1h;
	auto out = std::make_unique<eAudioOutput>(4096, t0);
	std::int64_t frames = 0;
	const auto loop = [&](eTime from, eSpan span) {
		for(eTime t = from; t < from + span;)
		{
			out->PlayByClock(t);
			out->Pace(t);
			if(!out->Throttled())
			{
				handler.sources[1] = Samples(FramePairs(frames++), 0);
				out->Queue();
				continue;
			}
			t = std::min(out->WakeAt(t), t + 10ms);
		}
	};
	loop(t0, 1s);
	const std::int64_t before = frames;
	loop(t0 + 1s, 20s);
	EXPECT_NEAR(double(frames - before) / 20.0, 3500000.0 / 71680.0, 0.1);
	EXPECT_EQ(out->Underruns(), 0u);
	// Held up for a second (a long file operation), the machine goes on at its pace
	// instead of making up for the second with a burst.
	const std::int64_t held = frames;
	loop(t0 + 22s, 40ms);
	EXPECT_LE(frames - held, 3);
}

// A device's rate judged over windows of a few seconds: off by more than 1 % either way,
// and it is off for good; a pause between requests (the device closed a while) starts the
// window again instead of counting as a slow device.
TEST(AudioDrift, ADeviceOffByMoreThanOnePercentIsJudgedOff)
{
	const struct
	{
		double rate; // the device's against the nominal
		bool off;
	} cases[] = {{1.0, false}, {1.006, false}, {0.994, false}, {1.013, true}, {0.987, true}, {1.087, true}};
	for(const auto& c : cases)
	{
		eAudioDrift drift(eAudioPacer::BYTES_PER_SECOND);
		const double period_ns = 2116 * 1e9 / eAudioPacer::BYTES_PER_SECOND / c.rate;
		const eTime t0 = eTime() + 1h;
		for(int i = 0; i < 1000; ++i) // 12 s
			drift.Took(2116, t0 + eSpan(std::int64_t(i * period_ns)));
		EXPECT_EQ(drift.Off(), c.off) << c.rate;
		EXPECT_NEAR(drift.Measured(), c.rate, 0.001) << c.rate;
	}
	// On its rate, with the device closed for a second now and then.
	eAudioDrift drift(eAudioPacer::BYTES_PER_SECOND);
	eTime t = eTime() + 1h;
	for(int i = 0; i < 3000; ++i)
	{
		drift.Took(2116, t);
		t += eSpan(2116ll * 1000000000 / eAudioPacer::BYTES_PER_SECOND) + (i % 400 == 399 ? 1s : 0s);
	}
	EXPECT_FALSE(drift.Off());
}

namespace
{
// The main loop as the program runs it against a device of the test's script: requests of
// the size asked for every `period`. The loop takes the clock's requests once the output
// paces by the clock, emulates a frame whenever the throttle lets it, and otherwise rests
// until its wake time or the device's next request.
struct eClockSim
{
	explicit eClockSim(eSpan device_period) : period(device_period), out(std::make_unique<eAudioOutput>(REQUEST, start))
	{
		xOptions::eOptionB::Find("volume")->Value("100%");
	}
	~eClockSim() { xOptions::eOptionB::Find("volume")->Value("50%"); }

	void Run(eSpan span)
	{
		for(const eTime end = now + span; now < end;)
		{
			if(device_at <= now)
			{
				std::vector<dword> stream(REQUEST / 4, 0);
				out->Fill(stream.data(), REQUEST, device_at);
				silent += std::count(stream.begin(), stream.end(), 0u);
				device_at += period;
				continue;
			}
			if(out->ByClock())
				out->PlayByClock(now);
			out->Pace(now);
			if(!out->Throttled())
			{
				handler.sources[1] = std::vector<dword>(FramePairs(frames++), 0x01000100);
				out->Queue();
				most_queued = std::max(most_queued, out->Ring().Queued());
				continue;
			}
			eTime wake = out->WakeAt(now);
			now = std::max(now + 1us, std::min({wake == eTime::max() ? now + 10ms : wake, device_at}));
		}
	}

	static constexpr dword REQUEST = AUDIO_REQUEST_SAMPLES * 4;
	eFakeHandler handler;
	const eTime start = eTime() + 1h;
	eTime now = start;
	eSpan period;
	eTime device_at = start + period;
	std::unique_ptr<eAudioOutput> out;
	std::int64_t frames = 0;
	size_t silent = 0;
	dword most_queued = 0;
};
} // namespace

// A device whose clock is off paces the machine only until that shows; then the host clock
// does, at 48.83 frames a second, and the device's sound is fitted to it: never silence
// once the sound has begun, and a queue that does not grow.
TEST(AudioOutput, ADeviceWithABadClockGivesThePaceToTheHostClock)
{
	const eSpan nominal = eSpan(std::int64_t(AUDIO_REQUEST_SAMPLES) * 1000000000 / 44100);
	const struct
	{
		eSpan period;
		bool by_clock;
	} cases[] = {{11ms, true}, {nominal + nominal / 50, true}, {nominal, false}, {nominal + nominal / 400, false}};
	for(const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "device period " << c.period.count() << " ns");
		eClockSim sim(c.period);
		sim.Run(8s); // the drift shows within the settling time and a window
		EXPECT_EQ(sim.out->ByClock(), c.by_clock);
		sim.silent = 0;
		sim.most_queued = 0;
		const std::int64_t frames = sim.frames;
		sim.Run(20s);
		const double pace = double(sim.frames - frames) / 20.0;
		if(c.by_clock)
			EXPECT_NEAR(pace, 3500000.0 / 71680.0, 0.1);
		else
			EXPECT_NEAR(pace, 3500000.0 / 71680.0 * double(nominal.count()) / double(c.period.count()), 0.1);
		EXPECT_EQ(sim.silent, 0u) << "requests played silence";
		EXPECT_LE(sim.most_queued, dword(sim.out->Pacer().MostQueued()));
	}
}

// By the clock as by the device: a step that made far more than a frame's sound (a tape
// loaded in one go) holds the machine back no longer than the queue's usual lead.
TEST(AudioOutput, ByTheClockAStepOfManyFramesHoldsTheMachineNoLonger)
{
	eClockSim sim(11ms);
	sim.Run(8s);
	ASSERT_TRUE(sim.out->ByClock());
	sim.handler.sources[1] = Samples(16384, 1);
	sim.out->Queue();
	const std::int64_t frames = sim.frames;
	sim.Run(200ms);
	EXPECT_GE(sim.frames - frames, 7) << "the machine waited for the sound that was dropped";
}
