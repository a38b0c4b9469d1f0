#pragma once
// The flags that go with every key on its way from the shell (SDL, the buttons, the
// on-screen keyboard, the macros) to the user interface and the machine: pressed or
// released, the modifiers held, the joystick mode that routes it, and whether it skips the
// user interface.

#include "base/Types.h"

namespace xPlatform
{
enum eKeyFlag : dword
{
	KEY_FLAG_DOWN = 0x01,
	KEY_FLAG_SHIFT = 0x02,
	KEY_FLAG_CTRL = 0x04,
	KEY_FLAG_ALT = 0x08,
	KEY_FLAG_KEMPSTON = 0x10,
	KEY_FLAG_CURSOR = 0x20,
	KEY_FLAG_QAOP = 0x40,
	KEY_FLAG_SINCLAIR2 = 0x80,
	KEY_FLAG_BYPASS_UI = 0x100,
};
} // namespace xPlatform
