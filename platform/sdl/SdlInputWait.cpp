#include "platform/sdl/SdlInputWait.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <thread>

#include <poll.h>

namespace xPlatform
{
namespace
{
#if defined(SDL_VIDEO_DRIVER_X11)
Display* x_events = nullptr;

// Events that Xlib read along with a reply, or that SDL holds, would not wake the wait.
bool EventsHeld()
{
	SDL_Event e;
	return QLength(x_events) > 0 || SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// Waits on the connection until `until`; true when it became readable.
bool WaitOnConnection(eAudioPacer::eTime until)
{
	for(;;)
	{
		const auto left = until - eAudioPacer::eClock::now();
		if(left <= left.zero())
			return false;
		const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
		const timespec wait = {time_t(ns / 1000000000), long(ns % 1000000000)};
		pollfd connection = {ConnectionNumber(x_events), POLLIN, 0};
		const int ready = ppoll(&connection, 1, &wait, nullptr);
		if(ready != 0 && !(ready < 0 && errno == EINTR))
			return true; // readable, or the wait failed: look at the events
		if(ready == 0)
			return false;
	}
}
#endif
} // namespace

bool InitInputWait()
{
#if defined(SDL_VIDEO_DRIVER_X11)
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if(SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11)
		x_events = info.info.x11.display;
	return x_events != nullptr;
#else
	return false;
#endif
}

bool RestForInput(eAudioPacer::eTime until)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	if(x_events)
		return EventsHeld() || WaitOnConnection(until);
#endif
	std::this_thread::sleep_until(until);
	return true;
}
} // namespace xPlatform
