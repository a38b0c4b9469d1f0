// The program: brings the handler and SDL up in a fixed order, runs the loop (events, one
// emulated frame, its sound, its picture) and takes everything down again. Its speed is the
// sound device's: while the device does not yet need the next frame the loop rests, waking
// only to answer events, and the picture is redrawn only when a frame ran or the
// user-interface layer changed.

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/Audio.h"
#include "platform/Handler.h"
#include "platform/Keys.h"
#include "platform/Video.h"
#include "platform/VazezeHandler.h"

namespace
{
xPlatform::eVazezeHandler handler;

// Handles every pending event; returns false once SDL has asked to quit.
bool PollEvents()
{
	bool quit = false;
	SDL_Event e;
	while(SDL_PollEvent(&e))
	{
		switch(e.type)
		{
		case SDL_KEYDOWN:
		case SDL_KEYUP: xPlatform::ProcessKey(e.key.keysym.sym, e.type == SDL_KEYDOWN); break;
		case SDL_VIDEOEXPOSE: xPlatform::RedrawScreen(); break;
		case SDL_QUIT: quit = true; break;
		}
	}
	return !quit;
}

// One step of the machine; true when it emulated a frame.
bool StepMachine()
{
	const std::uint64_t t = handler.Machine()->T();
	xPlatform::Handler()->OnLoop();
	return handler.Machine()->T() != t;
}

// Runs until the quit option is set or SDL asks to quit; 0 then.
int Loop()
{
	using namespace xPlatform;
	// Events are read after every rest and, while frames follow each other without one
	// (a fast tape load), a few times a frame time: reading them costs a round of system
	// calls.
	constexpr auto POLL_EVERY = std::chrono::milliseconds(5);
	auto polled = std::chrono::steady_clock::now() - POLL_EVERY;
	bool go_on = true;
	for(;;)
	{
		if(std::chrono::steady_clock::now() - polled >= POLL_EVERY)
		{
			go_on = PollEvents();
			polled = std::chrono::steady_clock::now();
		}
		PaceAudio();
		const bool ran = StepMachine();
		UpdateAudio();
		UpdateScreen(ran);
		if(OpQuit() || !go_on)
			return 0;
		if(!ran)
		{
			WaitForAudio();
			polled -= POLL_EVERY;
		}
	}
}

int Run(bool& sdl_started)
{
	using namespace xPlatform;
	if(SDL_Init(SDL_INIT_VIDEO) < 0)
		return -1;
	sdl_started = true;
	SDL_ShowCursor(SDL_DISABLE);
	SDL_WM_SetCaption(Handler()->Caption(), nullptr);
	if(!InitVideo())
		return -1;
	InitAudio(); // without a device the machine runs silent, paced by the wall clock
	return Loop();
}
} // namespace

int main(int, char**)
{
	using namespace xPlatform;
	OpLastFile("/");
	Handler()->OnInit();
	bool sdl_started = false;
	const int result = Run(sdl_started);
	DoneAudio();
	DoneVideo();
	if(sdl_started)
		SDL_Quit();
	Handler()->OnDone();
	return result;
}
