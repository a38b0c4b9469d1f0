// The program: brings the handler and SDL up in a fixed order, runs the loop (events, one
// emulated frame, one picture, one frame of sound) and takes everything down again. Its
// speed is set by the audio queue alone: the loop never sleeps.

#include <SDL.h>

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
		case SDL_QUIT: quit = true; break;
		}
	}
	return !quit;
}

int Run(bool& sdl_started)
{
	using namespace xPlatform;
	if(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0)
		return -1;
	sdl_started = true;
	SDL_ShowCursor(SDL_DISABLE);
	SDL_WM_SetCaption(Handler()->Caption(), nullptr);
	if(!InitVideo() || !InitAudio())
		return -1;
	for(;;)
	{
		const bool go_on = PollEvents();
		Handler()->OnLoop();
		UpdateScreen();
		UpdateAudio();
		if(OpQuit() || !go_on)
			return 0;
	}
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
