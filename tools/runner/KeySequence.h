#pragma once
// Key sequences for the headless runner and tests: "FRAME:CHORD,CHORD,..." where a chord
// is key names joined by '+', e.g. "100:P,2,SYM+K,2,ENTER" types PRINT 2+2 in 48K BASIC.
// Names: a letter or digit; ENTER, SPACE, CAPS, SYM (the shift keys, as modifiers); UP,
// DOWN, LEFT, RIGHT, FIRE (the device's joystick buttons); MENU, KEYBOARD (the user
// interface's two keys). Each chord is held for `hold` frames, then released, then
// `gap` frames pass before the next one.

#include <string>
#include <vector>

#include "base/Types.h"

namespace xTools
{
struct eKeyEvent
{
	int frame;
	char key;
	dword flags; // modifier and down flags; the joystick-mode flag is added when delivered
};

// Appends the events of one sequence; false with a message in `error` when it is malformed.
bool ParseKeySequence(const std::string& text, std::vector<eKeyEvent>* events, std::string* error,
	int hold = 4, int gap = 4);
} // namespace xTools
