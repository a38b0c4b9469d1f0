// The main loop's side of the audio queue against SDL's audio thread: frames of samples go
// in under the audio lock while the callback takes them out, for some 150 frames, with the
// loop resting as the program's does. Under ThreadSanitizer any access outside the lock is
// reported as a race. The machine gets on only as the device drains the queue; how fast
// is the host's (the bound of a minute is there only so that a stopped device fails).

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>

#include "options/OptionB.h"
#include "platform/Audio.h"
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
