// The main loop's side of the audio queue against SDL's audio thread: frames of samples go
// in under the audio lock while the callback takes them out, for a few seconds. Under
// ThreadSanitizer any access outside the lock is reported as a race.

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
	ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
	eFakeHandler handler;
	xOptions::eOptionB::Find("sound")->Value("ay"); // one of the fake's three sources
	ASSERT_TRUE(xPlatform::InitAudio());
	int paused = 0, frames = 0;
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
	while(std::chrono::steady_clock::now() < end)
	{
		// One frame of sound from every source while the machine is not paused.
		const bool running = handler.pauses.empty() || !handler.pauses.back();
		for(auto& s : handler.sources)
			s.assign(running ? 882 : 0, dword(frames));
		frames += running;
		xPlatform::UpdateAudio();
		paused += !running;
		SDL_Delay(1);
	}
	xPlatform::DoneAudio();
	SDL_Quit();
	// The throttle engaged and was lifted again: the callback drained the queue meanwhile.
	ASSERT_GE(handler.pauses.size(), 2u);
	EXPECT_GT(paused, 0);
	// About 50 frames a second of 882 samples, at 44100 samples a second.
	EXPECT_GT(frames, 100);
	EXPECT_LT(frames, 250);
}
