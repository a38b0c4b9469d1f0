// The display: 400 × 240 in 16 bits, the 320 × 240 picture converted into an off-screen
// surface and blitted into the middle. Only the band of rows that changed is converted,
// blitted and sent to the screen; while a fast tape load runs the machine far faster than
// real time, the picture is sent at most once per frame time.

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include "platform/Handler.h"
#include "platform/Video.h"
#include "platform/sdl/SdlVideo.h"

namespace xPlatform
{
namespace
{
using eClock = std::chrono::steady_clock;
// A frame of the machine: 71680 T-states at 3.5 MHz.
constexpr std::chrono::microseconds FRAME_TIME{20480};

SDL_Surface* display = nullptr;
SDL_Surface* offscreen = nullptr;
eScreenConverter* converter = nullptr;
bool ui_was_shown = false;
bool redraw = false;
bool pending = false; // a new frame not yet shown
std::uint64_t converted_serial = 0; // the machine's picture the converter last took, 0: none
eClock::time_point last_shown{};

void Show(eScreenConverter::eRows rows)
{
	// Both buffers of a double-buffered display must receive the whole picture.
	if(display->flags & SDL_DOUBLEBUF)
		rows = {0, SCREEN_HEIGHT};
	SDL_Rect band = {0, Sint16(rows.first), Uint16(SCREEN_WIDTH), Uint16(rows.end - rows.first)};
	SDL_Rect at = {Sint16((display->w - SCREEN_WIDTH) / 2), Sint16((display->h - SCREEN_HEIGHT) / 2 + rows.first), 0, 0};
	SDL_UpperBlit(offscreen, &band, display, &at);
	if(display->flags & SDL_DOUBLEBUF)
		SDL_Flip(display);
	else
		SDL_UpdateRect(display, at.x, at.y, band.w, band.h);
}
} // namespace

bool InitVideo()
{
	display = SDL_SetVideoMode(400, 240, 16, SDL_HWSURFACE);
	if(!display)
		return false;
	const SDL_PixelFormat* f = display->format;
	offscreen = SDL_CreateRGBSurface(0, SCREEN_WIDTH, SCREEN_HEIGHT, 16, f->Rmask, f->Gmask, f->Bmask, f->Amask);
	if(!offscreen)
		return false;
	converter = new eScreenConverter;
	return true;
}

void UpdateScreen(bool new_frame)
{
	eHandler* h = Handler();
	const dword* ui = h->UiScreenData();
	const std::uint64_t serial = h->ScreenSerial();
	pending |= new_frame;
	// A frame that left the picture as the converter took it last (a still screen) changes
	// nothing on the display: not even a comparison of the picture is needed.
	if(pending && serial && serial == converted_serial && !ui && !ui_was_shown && !redraw)
		pending = false;
	if(!pending && !ui && !ui_was_shown && !redraw)
		return;
	const auto now = eClock::now();
	if(new_frame && !ui && !redraw && h->FastTapeActive() && now - last_shown < FRAME_TIME)
		return;
	if(redraw)
		converter->Invalidate();
	SDL_LockSurface(offscreen);
	const eScreenConverter::eRows rows =
		converter->Convert(h->ScreenData(), ui, static_cast<word*>(offscreen->pixels), offscreen->pitch, h->UiRowWrites());
	SDL_UnlockSurface(offscreen);
	ui_was_shown = ui != nullptr;
	converted_serial = serial;
	redraw = pending = false;
	last_shown = now;
	if(!rows.Empty())
		Show(rows);
}

void RedrawScreen()
{
	redraw = true;
}

void DoneVideo()
{
	delete converter;
	converter = nullptr;
	if(offscreen)
		SDL_FreeSurface(offscreen);
	offscreen = nullptr;
}
} // namespace xPlatform
