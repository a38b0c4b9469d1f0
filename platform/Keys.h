#pragma once
// Translation of the device's twelve buttons (SDL 1.2 key symbols) into the handler's key
// codes, with the system's own buttons: TAB and BACKSPACE are modifiers (CAPS SHIFT and
// SYMBOL SHIFT for the keys pressed while they are held) and, tapped alone with the menu
// hidden, reset the machine (TAB: the first tap asks "TAB again to reset", a second within
// two seconds resets, any other button cancels) and step the sound source (BACKSPACE,
// which says the new one) on their release: a modifier held while another button goes
// down does nothing but shift. RETURN and
// ESCAPE held together quit; LSHIFT and SPACE held together take a screenshot; TAB and
// BACKSPACE held together fast-forward while both stay down (a request to the handler).

#include "base/Types.h"

namespace xPlatform
{
// SDL 1.2 key symbols of the device's buttons.
enum eSdlKey
{
	SDL_KEY_BACKSPACE = 8,
	SDL_KEY_TAB = 9,
	SDL_KEY_RETURN = 13,
	SDL_KEY_ESCAPE = 27,
	SDL_KEY_SPACE = 32,
	SDL_KEY_UP = 273,
	SDL_KEY_DOWN = 274,
	SDL_KEY_RIGHT = 275,
	SDL_KEY_LEFT = 276,
	SDL_KEY_LSHIFT = 304,
	SDL_KEY_LCTRL = 306,
	SDL_KEY_LALT = 308,
};

// Reads KEY_FLAG_DOWN from `flags` to tell press from release, updates the held modifier
// and quit keys, performs their actions and returns the key code (0 for none).
char TranslateKey(int sdl_key, dword& flags);
// One key event as the main loop delivers it: builds the flags and calls the handler.
void ProcessKey(int sdl_key, bool down);
// Forgets which keys are held (for tests).
void ResetKeyState();
} // namespace xPlatform
