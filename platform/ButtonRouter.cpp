/*
 * Sends mapped button events to the keyboard or the Kempston device, remembering for each button
 * where its press went.
 */
#include "platform/ButtonRouter.h"

#include "machine/KempstonJoy.h"
#include "machine/KeyboardMatrix.h"
#include "machine/Vazeze.h"
#include "platform/Handler.h"

namespace xPlatform
{
bool eButtonRouter::Route(eVazeze* vazeze, const eButtonMap* map, char key, dword flags)
{
	const int button = ButtonOfKey(key);
	if(button < 0 || !vazeze)
		return false;
	const bool down = flags & KEY_FLAG_DOWN;
	const int target = down ? (map ? map->target[button] : TARGET_DEFAULT) : pressed[button];
	// A release clears the stored target, so a second release in a row returns false and is left
	// to the caller.
	pressed[button] = byte(down ? target : TARGET_DEFAULT);
	if(target == TARGET_DEFAULT)
		return false;
	const eTarget& t = Target(target);
	if(t.kempston)
	{
		vazeze->Device<eKempstonJoy>(DEVICE_KEMPSTON_JOY)->OnKey(t.key, down);
		return true;
	}
	// Updated before OnKey, so the shift key's own event already carries the new state.
	if(t.key == 'c')
		caps = down;
	else if(t.key == 's')
		symbol = down;
	vazeze->Device<eKeyboard>(DEVICE_KEYBOARD)
		->OnKey(t.key, down, (flags & KEY_FLAG_SHIFT) || caps, flags & KEY_FLAG_CTRL, (flags & KEY_FLAG_ALT) || symbol);
	return true;
}
} // namespace xPlatform
