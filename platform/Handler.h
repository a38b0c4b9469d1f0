#pragma once
// eHandler: the one interface between the platform shell (main loop, video, audio, user
// interface) and the emulated machine. Constructing a handler registers it as the current
// one (there is exactly one, a static object); Handler() finds it.

#include <cstddef>
#include <cstdint>

#include "base/KeyFlags.h"
#include "base/Types.h"

class eUla;

namespace xPlatform
{
enum eAction
{
	ACTION_RESET = 0,
	ACTION_TAPE_TOGGLE = 1,
	ACTION_TAPE_QUERY = 2,
	ACTION_REWIND = 3, // the machine REWIND_STEP seconds further back (eVazezeHandler::RewindStep)
	ACTION_EJECT_TAPE = 4,
	ACTION_EJECT_DISK = 5, // the disk of the drive the "drive" option names
};

class eHandler
{
public:
	eHandler();
	~eHandler();

	virtual void OnInit() = 0;
	virtual void OnDone() = 0;
	virtual void OnLoop() = 0;
	virtual const char* Caption() const = 0;
	virtual void OnKey(char key, dword flags) = 0;
	virtual void OnMouse(int event, byte a, byte b) = 0;
	virtual bool OpenFile(const char* name, const void* data, size_t size) = 0;
	virtual bool StoreFile(const char* name) = 0;
	// A state file of the game (a save slot), opened or stored like any file, while the
	// game's file stays the last file: the slots, the resume state and the button map keep
	// following its name.
	virtual bool OpenState(const char* name) = 0;
	virtual bool StoreState(const char* name) = 0;
	virtual bool CanOpenFile(const char* name) = 0;
	virtual int DoAction(int action) = 0;
	virtual const byte* ScreenData() const = 0;
	// A number that stays the same while ScreenData's picture does and changes whenever it
	// may have changed; 0 when the handler cannot tell (the picture is then looked at anew).
	virtual std::uint64_t ScreenSerial() const { return 0; }
	// The ULA that draws ScreenData's picture, whose line by line account of what changed
	// the video output follows; null when there is none (the picture is then compared).
	virtual const eUla* PictureUla() const { return nullptr; }
	// The user-interface layer while anything of it is shown (a dialog, the status line),
	// else null: the video output lays it over the picture.
	virtual const dword* UiScreenData() const = 0;
	// Writes into each row of that layer, counted (see xUi::RowWrites); null when the
	// handler does not count them (every row of the layer is then compared).
	virtual const dword* UiRowWrites() const { return nullptr; }
	// Whether a dialog is open, so that it takes the buttons and the machine plays silence.
	virtual bool MenuShown() const { return UiScreenData() != nullptr; }
	virtual void Pause(bool on) = 0;
	virtual int SoundSourceCount() const = 0;
	virtual const void* AudioData(int source) const = 0;
	virtual dword AudioDataReady(int source) const = 0;
	virtual void AudioDataUse(int source, dword size) = 0;
	virtual bool FastTapeActive() const = 0;
	// How many frames a loop step runs (fast-forward asks for more); above 1 the machine is
	// silent, one frame of silence a step.
	virtual int Speed() const { return 1; }
	// The fast-forward source `source` (eFastForwardSource of base/Request.h) asks for more speed or stops.
	virtual void FastForward(int /*source*/, bool /*on*/) {}

protected:
	eHandler(const eHandler&) = delete;
	eHandler& operator=(const eHandler&) = delete;
};

eHandler* Handler();
} // namespace xPlatform
