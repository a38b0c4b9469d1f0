#pragma once
// The joystick modes that play through the keyboard matrix: a direction or fire becomes the
// key a game of that mode reads (cursor keys, QAOP and SPACE, the Sinclair 2 port's digits).

#include "base/Types.h"

namespace xPlatform
{
// Turns a joystick direction or fire into the key of the first of the cursor, QAOP and
// Sinclair modes set in `flags`; in cursor mode a direction holds CAPS SHIFT while down and
// fire never does. Other keys, and every key with Kempston alone, pass unchanged.
char RemapJoystickKey(char key, dword flags, bool* shift);
} // namespace xPlatform
