// The main loop's side of the audio queue against SDL's audio thread: frames of samples go
// in under the audio lock while the callback takes them out, for a few seconds, with the
// loop resting as the program's does. Under ThreadSanitizer any access outside the lock is
// reported as a race.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>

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
	int frames = 0, rests = 0;
	const auto start = std::chrono::steady_clock::now();
	const auto end = start + std::chrono::seconds(3);
	while(std::chrono::steady_clock::now() < end)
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
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	xPlatform::DoneAudio();
	SDL_Quit();
	// The throttle engaged and was lifted again: the callback drained the queue meanwhile.
	ASSERT_GE(handler.pauses.size(), 2u);
	// The device's pace, about 48.8 frames a second, with the loop resting between them
	// (about one rest for each request of the device, 83 a second).
	EXPECT_NEAR(frames / seconds, 48.8, 5.0);
	EXPECT_LT(rests / seconds, 130.0);
}
