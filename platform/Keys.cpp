#include "platform/Keys.h"

#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/Handler.h"
#include "platform/Screenshot.h"

namespace xPlatform
{
namespace
{
struct eHeld
{
	bool tab = false, backspace = false, escape = false, ret = false, lshift = false, space = false;
} held;

// LSHIFT and SPACE held together take a screenshot, once when the pair completes.
void ScreenshotCheck(bool& key, bool down)
{
	const bool was = held.lshift && held.space;
	key = down;
	if(!was && held.lshift && held.space)
		TakeScreenshot();
}

void QuitCheck()
{
	if(held.escape && held.ret)
		OpQuit(true);
}

bool MenuShown()
{
	return Handler()->UiScreenData() != nullptr;
}

void StepSoundSource();
} // namespace

char TranslateKey(int sdl_key, dword& flags)
{
	const bool menu = MenuShown();
	const bool down = flags & KEY_FLAG_DOWN;
	switch(sdl_key)
	{
	case SDL_KEY_UP: return 'u';
	case SDL_KEY_DOWN: return 'd';
	case SDL_KEY_LEFT: return 'l';
	case SDL_KEY_RIGHT: return 'r';
	case SDL_KEY_LCTRL: return 'f';
	case SDL_KEY_LALT: return 'e';
	case SDL_KEY_LSHIFT:
		ScreenshotCheck(held.lshift, down);
		return ' ';
	case SDL_KEY_SPACE:
		ScreenshotCheck(held.space, down);
		return '1';
	case SDL_KEY_RETURN:
		held.ret = down;
		QuitCheck();
		return 'k';
	case SDL_KEY_ESCAPE:
		held.escape = down;
		QuitCheck();
		return 'm';
	case SDL_KEY_TAB:
		held.tab = down;
		// Acts once, on the press: a release would reset the machine a second time.
		if(down && !menu)
			Handler()->DoAction(ACTION_RESET);
		QuitCheck();
		return 0;
	case SDL_KEY_BACKSPACE:
		held.backspace = down;
		if(down && !menu)
			StepSoundSource();
		QuitCheck();
		return 0;
	}
	QuitCheck();
	return 0;
}

void ProcessKey(int sdl_key, bool down)
{
	dword flags = down ? OpJoyKeyFlags() | KEY_FLAG_DOWN : 0;
	if(held.tab)
		flags |= KEY_FLAG_SHIFT;
	if(held.backspace)
		flags |= KEY_FLAG_ALT;
	const char key = TranslateKey(sdl_key, flags);
	Handler()->OnKey(key, down ? flags : OpJoyKeyFlags());
}

void ResetKeyState()
{
	held = eHeld();
}

namespace
{
void StepSoundSource()
{
	if(xOptions::eOptionB* sound = xOptions::eOptionB::Find("sound"))
		sound->Change(true);
}
} // namespace
} // namespace xPlatform
