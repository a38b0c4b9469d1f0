// The joystick modes that play through the keyboard matrix.

#include <gtest/gtest.h>

#include "base/KeyFlags.h"
#include "machine/JoystickRemap.h"

using namespace xPlatform;

// Runs a table of joystick keys through the remapper and checks two results per row: the key that
// comes back and the CAPS SHIFT state left behind. Cursor mode sets shift for a pressed direction
// and clears it on release or fire, while the QAOP and Sinclair rows leave it as it was. Kempston
// directions and keys that are not joystick keys come back unchanged.
TEST(JoystickRemap, TableOfModes)
{
	struct
	{
		dword mode;
		char key;
		bool down, shift_in;
		char expected;
		bool shift_out;
	} cases[] = {
		{KEY_FLAG_CURSOR, 'l', true, false, '5', true},
		{KEY_FLAG_CURSOR, 'r', true, false, '8', true},
		{KEY_FLAG_CURSOR, 'd', true, false, '6', true},
		{KEY_FLAG_CURSOR, 'u', true, false, '7', true},
		{KEY_FLAG_CURSOR, 'u', false, true, '7', false}, // release lets CAPS SHIFT go
		{KEY_FLAG_CURSOR, 'f', true, true, '0', false},
		{KEY_FLAG_QAOP, 'l', true, false, 'O', false},
		{KEY_FLAG_QAOP, 'r', true, false, 'P', false},
		{KEY_FLAG_QAOP, 'd', true, false, 'A', false},
		{KEY_FLAG_QAOP, 'u', true, false, 'Q', false},
		{KEY_FLAG_QAOP, 'f', true, true, ' ', true}, // TAB held: CAPS SHIFT with SPACE
		{KEY_FLAG_SINCLAIR2, 'l', true, false, '6', false},
		{KEY_FLAG_SINCLAIR2, 'r', true, false, '7', false},
		{KEY_FLAG_SINCLAIR2, 'd', true, false, '8', false},
		{KEY_FLAG_SINCLAIR2, 'u', true, false, '9', false},
		{KEY_FLAG_SINCLAIR2, 'f', true, false, '0', false},
		{KEY_FLAG_KEMPSTON, 'u', true, false, 'u', false},
		{KEY_FLAG_CURSOR, 'A', true, true, 'A', true},
		{KEY_FLAG_CURSOR, 0, true, true, 0, true},
		{KEY_FLAG_KEMPSTON | KEY_FLAG_QAOP | KEY_FLAG_CURSOR, 'u', true, false, '7', true}, // first of the three
	};
	for(const auto& c : cases)
	{
		bool shift = c.shift_in;
		// The mode and the press travel in one flag word, so the down column is added as
		// KEY_FLAG_DOWN; the shift state goes in and out through the pointer.
		const char key = RemapJoystickKey(c.key, c.mode | (c.down ? dword(KEY_FLAG_DOWN) : 0), &shift);
		EXPECT_EQ(key, c.expected) << std::hex << c.mode << " " << c.key;
		EXPECT_EQ(shift, c.shift_out) << std::hex << c.mode << " " << c.key;
	}
}
