#pragma once
// eButtonRouter: takes the key events of the buttons that a game's map (ButtonMap.h) sends
// elsewhere and delivers them to the key or the Kempston line of the map. A release goes
// where its press went, even when the map changed in between, so nothing stays held. CAPS
// SHIFT and SYMBOL SHIFT held through the map stay down for the key events of the other
// buttons too (the keyboard sets both shift keys from every event's flags).
//
//   if(!router.Route(machine, has_map ? &map : nullptr, key, flags))
//       ... the joystick option and the fixed buttons, with router.CapsHeld() ...

#include "base/Types.h"
#include "options/ButtonMap.h"

class eVazeze;

namespace xPlatform
{
class eButtonRouter
{
public:
	// True when the event went to the map's target; false when it is not a button's or the
	// button is on its default (the caller routes it as without a map).
	bool Route(eVazeze* vazeze, const eButtonMap* map, char key, dword flags);
	bool CapsHeld() const { return caps; }
	bool SymbolHeld() const { return symbol; }

private:
	byte pressed[BUTTONS] = {}; // the target each button's press went to
	bool caps = false, symbol = false;
};
} // namespace xPlatform
