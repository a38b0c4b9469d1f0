#pragma once
// Accessors through which the platform reads and sets machine options.

#include "machine/Types.h"

namespace xPlatform
{
// The joystick-mode key flag of the "joystick" option.
dword OpJoyKeyFlags();
// The selected sound source: 0 beeper, 1 AY, 2 tape.
int OpSound();
bool OpQuit();
void OpQuit(bool on);
const char* OpLastFile();
void OpLastFile(const char* name);
} // namespace xPlatform
