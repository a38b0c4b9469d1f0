#pragma once
// eAutoJoystick: the "auto" joystick mode. The arrows and fire are the cursor keys (CAPS
// SHIFT with 5-8, and 0), which the 128K menu, BASIC and most menus understand, until the
// running program reads the Kempston port; from then on they are the Kempston joystick,
// until the next reset or opened file. The boot menu (the service ROM) reads the joystick
// too, and walks with it; the system it starts begins in cursor keys again, as after a
// reset. TR-DOS reads port 1Fh as its disk controller's: a frame begun with TR-DOS paged in
// does not count. A release goes where its press went, so nothing stays held when the mode
// changes in between.
//
//   auto_joystick.BeforeFrame(machine); machine.Update(); auto_joystick.AfterFrame(machine);
//   flags = auto_joystick.Resolve(key, flags);   // for each key, before the joystick routing
//   auto_joystick.Reset();                       // at a reset or an open

#include "base/Types.h"

class eVazeze;

namespace xPlatform
{
class eAutoJoystick
{
public:
	void BeforeFrame(const eVazeze& machine);
	void AfterFrame(const eVazeze& machine);
	void Reset() { kempston = false; }
	bool Kempston() const { return kempston; }
	// `flags` with KEY_FLAG_JOY_AUTO replaced by the mode of now (a press) or of the key's
	// press (a release); other flags unchanged.
	dword Resolve(char key, dword flags);

private:
	bool kempston = false;
	bool counts = false;	  // the frame began outside TR-DOS
	bool in_boot_menu = false; // the frame began in the boot menu
	unsigned reads_before = 0;
	dword pressed_as[5] = {}; // the mode each of 'l', 'r', 'd', 'u', 'f' went down in
};
} // namespace xPlatform
