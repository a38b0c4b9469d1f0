// The display: 400 × 240 in 16 bits, the 320 × 240 picture converted into an off-screen
// surface and blitted into the middle.

#include <SDL.h>

#include "platform/Handler.h"
#include "platform/Video.h"

namespace xPlatform
{
namespace
{
SDL_Surface* display = nullptr;
SDL_Surface* offscreen = nullptr;
} // namespace

bool InitVideo()
{
	display = SDL_SetVideoMode(400, 240, 16, SDL_HWSURFACE);
	if(!display)
		return false;
	const SDL_PixelFormat* f = display->format;
	offscreen = SDL_CreateRGBSurface(0, SCREEN_WIDTH, SCREEN_HEIGHT, 16, f->Rmask, f->Gmask, f->Bmask, f->Amask);
	return offscreen != nullptr;
}

void UpdateScreen()
{
	SDL_LockSurface(offscreen);
	ConvertScreen(Handler()->ScreenData(), Handler()->UiScreenData(), static_cast<word*>(offscreen->pixels),
		offscreen->pitch);
	SDL_UnlockSurface(offscreen);
	SDL_Rect at = {Sint16((display->w - SCREEN_WIDTH) / 2), Sint16((display->h - SCREEN_HEIGHT) / 2), 0, 0};
	SDL_UpperBlit(offscreen, nullptr, display, &at);
	SDL_Flip(display);
}

void DoneVideo()
{
	if(offscreen)
		SDL_FreeSurface(offscreen);
	offscreen = nullptr;
}
} // namespace xPlatform
