#include "platform/Keys.h"

#include <bitset>

#include "base/Report.h"
#include "base/Request.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/Handler.h"
#include "platform/ResetConfirm.h"
#include "platform/Screenshot.h"
#include "ui/Desktop.h"

namespace xPlatform
{
namespace
{
struct eHeld
{
	bool tab = false, backspace = false, escape = false, ret = false, lshift = false, space = false;
	// TAB or BACKSPACE went down alone and no other button went down since: its release
	// is a tap.
	bool tab_tap = false, backspace_tap = false;
	bool screenshot_pair = false; // LSHIFT and SPACE made the pair: neither types until both are up
	std::bitset<512> down; // every button that is down
	eResetConfirm reset;
} held;

// A modifier button: held, it shifts the keys pressed with it; tapped alone (pressed and
// released with no other button going down meanwhile) it performs `action` when the menu
// is hidden.
void Modifier(bool& key, bool& tap, bool down, bool menu, void (*action)())
{
	key = down;
	if(down)
		tap = held.down.count() == 1; // itself
	else if(tap)
	{
		tap = false;
		if(!menu)
			action();
	}
}

// Records the button; any other button going down ends the chance of a tap of the
// modifiers held with it.
void Track(int sdl_key, bool down)
{
	if(sdl_key >= 0 && size_t(sdl_key) < held.down.size())
		held.down[size_t(sdl_key)] = down;
	if(!down)
		return;
	if(sdl_key != SDL_KEY_TAB)
	{
		held.tab_tap = false;
		held.reset.Cancel();
	}
	if(sdl_key != SDL_KEY_BACKSPACE)
		held.backspace_tap = false;
}

// A tap of TAB asks first; a second tap resets.
void Reset()
{
	if(held.reset.Tap(xUi::eDesktop::Now()))
	{
		Handler()->DoAction(ACTION_RESET);
		ReportNotice("reset");
	}
	else
		ReportNotice("TAB again to reset");
}

// LSHIFT and SPACE held together take a screenshot, once when the pair completes. The
// pair types nothing: the button held first is let go in the machine then, and neither
// reaches it again until both are up. Returns the key code for the machine (0: none).
char ScreenshotCheck(bool& key, bool down, char code, char other_code)
{
	const bool was = held.lshift && held.space;
	key = down;
	if(!was && held.lshift && held.space)
	{
		if(!held.screenshot_pair)
			Handler()->OnKey(other_code, OpJoyKeyFlags());
		held.screenshot_pair = true;
		TakeScreenshot();
	}
	if(!held.screenshot_pair)
		return code;
	if(!held.lshift && !held.space)
		held.screenshot_pair = false;
	return 0;
}

// TAB and BACKSPACE held together run the machine fast while both stay down: CAPS SHIFT
// with SYMBOL SHIFT alone is no game's control (the on-screen keyboard still types it).
void FastForwardCheck(bool was)
{
	const bool now = held.tab && held.backspace;
	if(now != was)
		PostRequest({eRequest::FAST_FORWARD, "", now ? 1 : 0, FAST_FORWARD_BUTTONS});
}

void QuitCheck()
{
	if(held.escape && held.ret)
		OpQuit(true);
}

bool MenuShown()
{
	return Handler()->MenuShown();
}

void StepSoundSource();
} // namespace

char TranslateKey(int sdl_key, dword& flags)
{
	const bool menu = MenuShown();
	const bool down = flags & KEY_FLAG_DOWN;
	Track(sdl_key, down);
	switch(sdl_key)
	{
	case SDL_KEY_UP: return 'u';
	case SDL_KEY_DOWN: return 'd';
	case SDL_KEY_LEFT: return 'l';
	case SDL_KEY_RIGHT: return 'r';
	case SDL_KEY_LCTRL: return 'f';
	case SDL_KEY_LALT: return 'e';
	case SDL_KEY_LSHIFT: return ScreenshotCheck(held.lshift, down, ' ', '1');
	case SDL_KEY_SPACE: return ScreenshotCheck(held.space, down, '1', ' ');
	case SDL_KEY_RETURN:
		held.ret = down;
		QuitCheck();
		return 'k';
	case SDL_KEY_ESCAPE:
		held.escape = down;
		QuitCheck();
		return 'm';
	case SDL_KEY_TAB:
	{
		const bool was = held.tab && held.backspace;
		Modifier(held.tab, held.tab_tap, down, menu, Reset);
		FastForwardCheck(was);
		QuitCheck();
		return 0;
	}
	case SDL_KEY_BACKSPACE:
	{
		const bool was = held.tab && held.backspace;
		Modifier(held.backspace, held.backspace_tap, down, menu, StepSoundSource);
		FastForwardCheck(was);
		QuitCheck();
		return 0;
	}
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
	{
		sound->Change(true);
		ReportNotice("sound: %s", sound->Value());
	}
}
} // namespace
} // namespace xPlatform
