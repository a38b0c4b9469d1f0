/*
 * Chooses cursor keys or Kempston by comparing the port's read counter around each frame.
 * BeforeFrame notes the counter and whether the frame counts, AfterFrame switches the mode, and
 * Resolve writes it into a key's flags.
 */
#include "platform/AutoJoystick.h"

#include <cstring>

#include "machine/KempstonJoy.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "platform/Handler.h"

namespace xPlatform
{
namespace
{
constexpr char JOYSTICK_KEYS[] = "lrduf";

unsigned KempstonReads(const eVazeze& m)
{
	return m.Device<eKempstonJoy>(DEVICE_KEMPSTON_JOY)->Reads();
}
} // namespace

void eAutoJoystick::BeforeFrame(const eVazeze& m)
{
	const int page = m.Device<eRom>(DEVICE_ROM)->Page();
	// The boot menu has handed over to the system chosen: that is a start of its own.
	if(in_boot_menu && page != ROM_SERVICE)
		kempston = false;
	// Set only after the test above, which needs the previous frame's value.
	in_boot_menu = page == ROM_SERVICE;
	counts = page != ROM_TRDOS;
	reads_before = KempstonReads(m);
}

void eAutoJoystick::AfterFrame(const eVazeze& m)
{
	if(counts && KempstonReads(m) != reads_before)
		kempston = true;
}

dword eAutoJoystick::Resolve(char key, dword flags)
{
	if(!(flags & KEY_FLAG_JOY_AUTO))
		return flags;
	// Key 0 is kept from strchr, which would match the terminator and give index 5, past
	// pressed_as.
	const char* k = key ? std::strchr(JOYSTICK_KEYS, key) : nullptr;
	dword mode = kempston ? KEY_FLAG_KEMPSTON : KEY_FLAG_CURSOR;
	if(k)
	{
		dword& pressed = pressed_as[k - JOYSTICK_KEYS];
		if(flags & KEY_FLAG_DOWN)
			pressed = mode;
		else if(pressed)
			mode = pressed;
	}
	return (flags & ~dword(KEY_FLAG_JOY_AUTO)) | mode;
}
} // namespace xPlatform
