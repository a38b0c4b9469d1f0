// The display: 400 × 240 in 16 bits, the 320 × 240 picture converted straight into its
// middle. Only what changed is converted, and only the bands of rows written are sent to
// the screen (one rectangle each, or the two border strips of rows whose paper stayed). A double-buffered display, whose two buffers must both
// receive every change, gets the picture converted into an off-screen surface and blitted
// whole instead. While a fast tape load runs the machine far faster than real time, the
// picture is sent at most once per frame time.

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
SDL_Surface* offscreen = nullptr; // a double-buffered display only
eScreenConverter* converter = nullptr;
bool ui_was_shown = false;
bool redraw = false;
bool pending = false; // a new frame not yet shown
std::uint64_t converted_serial = 0; // the machine's picture the converter last took, 0: none
eClock::time_point last_shown{};

int Left()
{
	return (display->w - SCREEN_WIDTH) / 2;
}
int Top()
{
	return (display->h - SCREEN_HEIGHT) / 2;
}

// Where the converter writes: the picture's place on the display, or the off-screen surface.
SDL_Surface* Target()
{
	return offscreen ? offscreen : display;
}
word* TargetPixels()
{
	byte* pixels = static_cast<byte*>(Target()->pixels);
	if(!offscreen)
		pixels += Top() * display->pitch + Left() * int(sizeof(word));
	return reinterpret_cast<word*>(pixels);
}

void Show(const eScreenConverter& c)
{
	if(offscreen)
	{
		SDL_Rect at = {Sint16(Left()), Sint16(Top()), 0, 0};
		SDL_UpperBlit(offscreen, nullptr, display, &at);
		SDL_Flip(display);
		return;
	}
	// A band whose rows changed only at the sides is sent as its two border strips.
	SDL_Rect rects[2 * SCREEN_HEIGHT];
	int n = 0;
	for(int i = 0; i < c.BandCount(); ++i)
	{
		const eScreenConverter::eRows& b = c.Bands()[i];
		const Sint16 top = Sint16(Top() + b.first);
		const Uint16 height = Uint16(b.end - b.first);
		if(!b.sides)
		{
			rects[n++] = {Sint16(Left()), top, Uint16(SCREEN_WIDTH), height};
			continue;
		}
		const int side = eScreenConverter::SIDE_WIDTH;
		rects[n++] = {Sint16(Left()), top, Uint16(side), height};
		rects[n++] = {Sint16(Left() + SCREEN_WIDTH - side), top, Uint16(side), height};
	}
	SDL_UpdateRects(display, n, rects);
}
} // namespace

bool InitVideo()
{
	display = SDL_SetVideoMode(400, 240, 16, SDL_HWSURFACE);
	if(!display)
		return false;
	if(display->flags & SDL_DOUBLEBUF)
	{
		const SDL_PixelFormat* f = display->format;
		offscreen = SDL_CreateRGBSurface(0, SCREEN_WIDTH, SCREEN_HEIGHT, 16, f->Rmask, f->Gmask, f->Bmask, f->Amask);
		if(!offscreen)
			return false;
	}
	converter = new eScreenConverter;
	return true;
}

void UpdateScreen(bool new_frame)
{
	eHandler* h = Handler();
	const dword* ui = h->UiScreenData();
	pending |= new_frame;
	if(!pending && !ui && !ui_was_shown && !redraw)
		return;
	// A frame that left the picture as the converter took it last (a still screen) changes
	// nothing on the display: not even a comparison of the picture is needed.
	const std::uint64_t serial = h->ScreenSerial();
	if(serial && serial == converted_serial && !ui && !ui_was_shown && !redraw)
	{
		pending = false;
		return;
	}
	const auto now = eClock::now();
	if(new_frame && !ui && !redraw && h->FastTapeActive() && now - last_shown < FRAME_TIME)
		return;
	if(redraw)
		converter->Invalidate();
	SDL_Surface* target = Target();
	if(SDL_MUSTLOCK(target) && SDL_LockSurface(target) < 0)
		return;
	const eUla* ula = h->PictureUla();
	const eScreenConverter::eRows rows = ula
		? converter->Convert(*ula, ui, TargetPixels(), target->pitch, h->UiRowWrites())
		: converter->Convert(h->ScreenData(), ui, TargetPixels(), target->pitch, h->UiRowWrites());
	if(SDL_MUSTLOCK(target))
		SDL_UnlockSurface(target);
	ui_was_shown = ui != nullptr;
	converted_serial = serial;
	redraw = pending = false;
	last_shown = now;
	if(!rows.Empty())
		Show(*converter);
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
