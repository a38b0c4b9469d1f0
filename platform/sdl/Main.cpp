// The program: brings the handler and SDL up in a fixed order, runs the loop (events, one
// emulated frame, its sound, its picture) and takes everything down again. Its speed is the
// sound device's: while the device does not yet need the next frame the loop rests, and the
// picture is redrawn only when a frame ran or the user-interface layer changed. On an X
// display a button ends the rest at once (platform/sdl/SdlInputWait.h): a rest that ran its
// course needs no look at the events, and a paused machine (a menu standing still) rests
// until something is due rather than a few times a second.

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/Audio.h"
#include "platform/CommandLine.h"
#include "platform/Handler.h"
#include "platform/Keys.h"
#include "platform/Video.h"
#include "platform/VazezeHandler.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInputWait.h"
#include "platform/sdl/SdlVideo.h"
#include "ui/FirstStartHelp.h"

namespace
{
xPlatform::eVazezeHandler handler;
// How long a paused machine rests at most when a button ends the rest: the status line's
// timed messages end at most this late.
constexpr std::chrono::milliseconds PAUSED_REST{250};
bool input_came = true; // during the last rest (or it could not be told)

void Rest(xPlatform::eAudioPacer::eTime until)
{
	input_came = xPlatform::RestForInput(until);
}

// Handles the pending events up to the first key press; returns false once SDL has asked
// to quit. The events after a press wait until the machine has run a frame with the key
// down: a quick tap brings its press and its release together, and the machine would
// otherwise never see the key.
bool PollEvents(bool* pressed)
{
	bool quit = false;
	SDL_Event e;
	while(!*pressed && SDL_PollEvent(&e))
	{
		switch(e.type)
		{
		case SDL_KEYDOWN:
			xPlatform::ProcessKey(e.key.keysym.sym, true);
			*pressed = true;
			break;
		case SDL_KEYUP: xPlatform::ProcessKey(e.key.keysym.sym, false); break;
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
	// A press waits this long at most for its frame (a paused machine runs none).
	constexpr auto PRESS_HELD = std::chrono::milliseconds(100);
	auto polled = std::chrono::steady_clock::now() - POLL_EVERY;
	bool go_on = true, pressed = false;
	for(;;)
	{
		const auto now = std::chrono::steady_clock::now();
		if(pressed && now - polled >= PRESS_HELD)
			pressed = false;
		if(!pressed && now - polled >= POLL_EVERY)
		{
			go_on = PollEvents(&pressed);
			polled = std::chrono::steady_clock::now();
		}
		PaceAudio();
		const bool ran = StepMachine();
		if(ran)
			pressed = false;
		UpdateAudio();
		UpdateScreen(ran);
		if(OpQuit() || !go_on)
			return 0;
		// Held back again right after a frame: the rest starts now, without a step that
		// would only look at the interface again (a fast tape load runs on regardless).
		if(!ran || (!PaceAudio() && !Handler()->FastTapeActive()))
		{
			input_came = true;
			WaitForAudio();
			// Nothing came during the rest: the events were as good as read at its end.
			if(input_came)
				polled -= POLL_EVERY;
			else
				polled = std::chrono::steady_clock::now();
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
	if(InitInputWait())
	{
		SetAudioClock({eAudioPacer::eClock::now, Rest});
		SetPausedRest(PAUSED_REST);
	}
	InitAudio(); // without a device the machine runs silent, paced by the wall clock
	return Loop();
}
} // namespace

int main(int argc, char** argv)
{
	using namespace xPlatform;
	const eCommandLine line = ParseCommandLine(argc, argv);
	if(line.Ends())
		return line.Finish();
	OpLastFile("/");
	Handler()->OnInit();
	xUi::ShowHelpOnFirstStart(); // the program's own first start; tests and the runner skip it
	const int file_status = OpenCommandLineFile(line);
	bool sdl_started = false;
	const int result = Run(sdl_started);
	DoneAudio();
	DoneVideo();
	if(sdl_started)
		SDL_Quit();
	Handler()->OnDone();
	return result ? result : file_status;
}
