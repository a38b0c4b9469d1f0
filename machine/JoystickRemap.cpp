/*
 * Finds a joystick key's position in "lrduf" and takes the key at the same position from the first
 * mode whose flag is set.
 */
#include "machine/JoystickRemap.h"

#include <cstring>

#include "base/KeyFlags.h"

namespace xPlatform
{
namespace
{
struct eJoystickMode
{
	dword flag;
	char keys[5]; // for 'l', 'r', 'd', 'u', 'f'
	bool cursor_shift;
};
constexpr char joystick_keys[] = "lrduf";
constexpr eJoystickMode joystick_modes[] = {
	{KEY_FLAG_CURSOR, {'5', '8', '6', '7', '0'}, true},
	{KEY_FLAG_QAOP, {'O', 'P', 'A', 'Q', ' '}, false},
	{KEY_FLAG_SINCLAIR2, {'6', '7', '8', '9', '0'}, false},
};
} // namespace

char RemapJoystickKey(char key, dword flags, bool* shift)
{
	// strchr also finds the final zero, so key 0 is kept out: it would give index 5, past the five
	// keys.
	const char* k = key ? std::strchr(joystick_keys, key) : nullptr;
	if(!k)
		return key;
	const int index = int(k - joystick_keys);
	for(const eJoystickMode& mode : joystick_modes)
	{
		if(!(flags & mode.flag))
			continue;
		// The other modes leave *shift as the caller set it.
		if(mode.cursor_shift)
			*shift = key != 'f' && (flags & KEY_FLAG_DOWN);
		return mode.keys[index];
	}
	return key;
}
} // namespace xPlatform
