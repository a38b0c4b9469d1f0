// The main loop's side of the audio queue against SDL's audio thread: frames of samples go
// in under the audio lock while the callback takes them out, for some 150 frames, with the
// loop resting as the program's does. Under ThreadSanitizer any access outside the lock is
// reported as a race. The machine gets on only as the device drains the queue; how fast
// is the host's (the bound of a minute is there only so that a stopped device fails).

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <thread>
#include <string>

#include "options/OptionB.h"
#include "platform/Audio.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/platform/FakeHandler.h"

TEST(AudioThread, QueueAgainstTheCallbackThread)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
	eFakeHandler handler;
	ASSERT_TRUE(xPlatform::InitAudio()) << SDL_GetError();
	constexpr int FRAMES = 150;
	int frames = 0, rests = 0;
	const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
	while(frames < FRAMES && std::chrono::steady_clock::now() < end)
	{
		xPlatform::PaceAudio();
		// One frame of sound from every source while the machine is not paused.
		const bool running = handler.pauses.empty() || !handler.pauses.back();
		for(auto& s : handler.sources)
			s.assign(running ? 903 : 0, dword(frames));
		frames += running;
		xPlatform::UpdateAudio();
		if(!running)
		{
			xPlatform::WaitForAudio();
			++rests;
		}
	}
	xPlatform::DoneAudio();
	SDL_Quit();
	// The throttle engaged and was lifted again: the callback drained the queue meanwhile.
	ASSERT_GE(handler.pauses.size(), 2u);
	EXPECT_EQ(frames, FRAMES) << "the device stopped taking the sound";
	EXPECT_GT(rests, 0) << "the loop never rested";
}

namespace
{
// A clock of the test's own: it moves only when the audio side rests.
xPlatform::eAudioPacer::eTime fake_now = xPlatform::eAudioPacer::eTime() + std::chrono::hours(1);
int rests_taken = 0;
xPlatform::eAudioPacer::eTime FakeNow()
{
	return fake_now;
}
void FakeSleep(xPlatform::eAudioPacer::eTime until)
{
	++rests_taken;
	fake_now = std::max(fake_now, until);
}
} // namespace

// The audio side without a sound device, on a clock that moves only by the rests it takes;
// `said` holds what starting it wrote on standard error.
class AudioLoop : public testing::Test
{
protected:
	void SetUp() override
	{
		setenv("SDL_AUDIODRIVER", "nonexistent", 1);
		ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
		xPlatform::SetAudioClock({FakeNow, FakeSleep});
		testing::internal::CaptureStderr();
		const bool device = xPlatform::InitAudio();
		said = testing::internal::GetCapturedStderr();
		ASSERT_FALSE(device);
	}
	void TearDown() override { Stop(); }
	// Idempotent, so that a test can stop the audio side before its checks.
	void Stop()
	{
		if(stopped)
			return;
		stopped = true;
		xPlatform::DoneAudio();
		SDL_Quit();
		xPlatform::SetAudioClock({std::chrono::steady_clock::now, [](xPlatform::eAudioPacer::eTime t) { std::this_thread::sleep_until(t); }});
	}

	eFakeHandler handler;
	std::string said;
	bool stopped = false;
};

// Without a sound device the audio side paces the machine by its clock: on a clock that moves
// only by the rests it takes, 48.83 frames a second, each rest ending where a frame is due,
// and the missing device said once.
TEST_F(AudioLoop, WithoutADeviceTheClockPacesTheMachine)
{
	const auto start = fake_now;
	int frames = 0, steps = 0;
	const auto run = [&](std::chrono::seconds span) {
		for(const auto end = fake_now + span; fake_now < end; ++steps)
		{
			xPlatform::PaceAudio();
			const bool running = handler.pauses.empty() || !handler.pauses.back();
			for(auto& s : handler.sources)
				s.assign(running ? 903 : 0, 1);
			frames += running;
			xPlatform::UpdateAudio();
			if(!running)
				xPlatform::WaitForAudio();
		}
	};
	run(std::chrono::seconds(1));
	const int before = frames, rests = rests_taken;
	run(std::chrono::seconds(20));
	Stop();
	EXPECT_GT(fake_now, start);
	EXPECT_NEAR((frames - before) / 20.0, 3500000.0 / 71680.0, 0.1);
	// The loop rests between frames, not more than about once a frame.
	EXPECT_LE(rests_taken - rests, (frames - before) * 2 + 5);
	EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
	EXPECT_NE(said.find("no sound"), std::string::npos) << said;
}

// A machine that stands still (a menu open: no frame, no sound) costs a rest per wake-up:
// 50 ms rests while only the rest's end lets the loop see a button, and the longer rest the
// program sets when a button ends it: five times fewer wake-ups.
TEST_F(AudioLoop, APausedMachineRestsAsLongAsItIsAllowed)
{
	const auto rests_in = [&](std::chrono::seconds span) {
		const int before = rests_taken;
		for(const auto end = fake_now + span; fake_now < end;)
		{
			xPlatform::PaceAudio();
			for(auto& s : handler.sources)
				s.clear();
			xPlatform::UpdateAudio();
			xPlatform::WaitForAudio();
		}
		return rests_taken - before;
	};
	const int short_rests = rests_in(std::chrono::seconds(10));
	xPlatform::SetPausedRest(std::chrono::milliseconds(250));
	const int long_rests = rests_in(std::chrono::seconds(10));
	xPlatform::SetPausedRest(std::chrono::milliseconds(50));
	Stop();
	EXPECT_NEAR(short_rests, 200, 2);
	EXPECT_NEAR(long_rests, 40, 2);
	EXPECT_TRUE(handler.pauses.empty() || !handler.pauses.back()) << "the throttle held a machine that made no sound";
}
