#pragma once
// Accessors through which the platform reads and sets the machine options (the option
// objects themselves live in MachineOptions.cpp and are reached by name through
// xOptions::eOptionB::Find).

#include "base/Types.h"

namespace xPlatform
{
// The joystick-mode key flag of the "joystick" option.
dword OpJoyKeyFlags();
// The selected sound source: 0 beeper, 1 AY, 2 tape, 3 all three mixed.
int OpSound();
constexpr int SOUND_MIX = 3;
// Whether the "pause" option holds the machine (the audio throttle's pauses are not its).
bool OpPause();
// Whether an open menu or file browser holds the machine ("menu pauses").
bool OpMenuPauses();
// The drive (0-3, A-D) that the next disk image goes into.
int OpDrive();
// The "volume" step: 0 mute, 1-10 for 10% to 100%.
int OpVolume();
constexpr int VOLUME_STEPS = 10;
bool OpTapeFast();
bool OpAutoPlayImage();
// Whether changed disks are written back to their image files ("disk write").
bool OpDiskWrite();
// Whether the "tape start" option starts tapes through the 128K editor's Tape Loader.
bool OpTapeStart128k();
void OpAutoPlayImage(bool on);
// The save slot, 1 to 9.
int OpStateSlot();
bool OpResume();
// Every game's button map as one text (platform/ButtonMap.h).
const char* OpKeyMaps();
void OpKeyMaps(const char* maps);
bool OpQuit();
void OpQuit(bool on);
const char* OpLastFile();
void OpLastFile(const char* name);
// The folder of the last file, up to and including its last separator; the whole text when
// it has none, "/" when the folder would not fit the 1024-byte buffer. The result lives in
// a static buffer until the next call.
const char* OpLastFolder();
} // namespace xPlatform
