#pragma once
// Accessors through which the platform reads and sets the machine options (the option
// objects themselves live in MachineOptions.cpp, the commands in MachineCommands.cpp; all are
// reached by name through xOptions::eOptionB::Find).

#include "base/Types.h"

class eVazeze;

namespace xPlatform
{
// The machine that the settings apply to and the command lines show, or null: the handler
// gives it once it has built it and takes it back before it destroys it.
eVazeze* OpMachine();
void OpMachine(eVazeze* machine);
// How many seconds back the machine is held, -1 when it is not (for the "rewind" line): the
// handler says so whenever it changes.
void OpRewoundSeconds(int seconds);
// The joystick-mode key flag of the "joystick" option.
dword OpJoyKeyFlags();
// The selected sound source: 0 beeper, 1 AY, 2 tape, 3 all three mixed.
int OpSound();
constexpr int SOUND_MIX = 3;
// Whether the "pause" option holds the machine (the audio throttle's pauses are not its).
bool OpPause();
// The drive (0-3, A-D) that the next disk image goes into.
int OpDrive();
// The "volume" step: 0 mute, 1-10 for 10% to 100%.
int OpVolume();
constexpr int VOLUME_STEPS = 10;
bool OpTapeFast();
bool OpAutoPlayImage();
// Whether changed disks are written back to their image files ("disk write").
bool OpDiskWrite();
// The "tape start" option: through the 128K editor's Tape Loader, in 48K BASIC, or the
// first with a fall back to the second.
enum eTapeStart
{
	TAPE_START_128K,
	TAPE_START_48K,
	TAPE_START_AUTO
};
int OpTapeStart();
void OpAutoPlayImage(bool on);
// The save slot, 1 to 9.
int OpStateSlot();
bool OpResume();
// Every game's button map as one text (options/ButtonMap.h).
const char* OpKeyMaps();
void OpKeyMaps(const char* maps);
// The games the "auto" tape start starts in 48K BASIC: their names as in the key maps, by ','.
const char* OpTapes48k();
void OpTapes48k(const char* games);
bool OpQuit();
void OpQuit(bool on);
const char* OpLastFile();
void OpLastFile(const char* name);
// The folder of the last file, up to and including its last separator; the whole text when
// it has none, "/" when the folder would not fit the 1024-byte buffer. The result lives in
// a static buffer until the next call.
const char* OpLastFolder();
} // namespace xPlatform
