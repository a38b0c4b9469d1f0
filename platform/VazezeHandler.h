#pragma once
// eVazezeHandler: the handler of this system. It owns the machine, the user-interface
// desktop with its main dialog and the running auto-start macro, loads the
// options at start-up and stores them at shut-down, offers every key to the user interface
// first and routes what it leaves by the joystick mode to the Kempston joystick and the
// keyboard matrix, runs one frame per loop step unless paused, and exposes the picture,
// the user-interface layer while a menu is shown, and the three sound sources.

#include <string>

#include "platform/AutoJoystick.h"
#include "platform/ButtonRouter.h"
#include "platform/FastForward.h"
#include "platform/Handler.h"
#include "platform/SoundMixer.h"
#include "tape/Tape.h"

class eVazeze;
class eDeviceSound;
namespace xUi
{
class eDesktop;
class eMainDialog;
class eStatusLine;
} // namespace xUi

namespace xSnapshot
{
class eRewindRing;
}

namespace xPlatform
{
class eMacro;

class eVazezeHandler : public eHandler
{
public:
	eVazezeHandler() = default;
	virtual ~eVazezeHandler();

	void OnInit() override;
	void OnDone() override;
	void OnLoop() override;
	const char* Caption() const override { return "Zorvexa"; }
	void OnKey(char key, dword flags) override;
	void OnMouse(int event, byte a, byte b) override;
	bool OpenFile(const char* name, const void* data, size_t size) override;
	bool StoreFile(const char* name) override;
	bool OpenState(const char* name) override;
	bool StoreState(const char* name) override;
	bool CanOpenFile(const char* name) override;
	int DoAction(int action) override;
	const byte* ScreenData() const override;
	std::uint64_t ScreenSerial() const override;
	const eUla* PictureUla() const override;
	const dword* UiScreenData() const override;
	const dword* UiRowWrites() const override;
	bool MenuShown() const override { return UiShown(); }
	void Pause(bool on) override { pause_count += on ? 1 : -1; }
	// The beeper, the AY and the tape, then their mix (SOUND_MIX), made from what the three
	// hold when it is asked for: a consumer reads the mix before it uses the three up, and
	// using the mix itself changes nothing.
	int SoundSourceCount() const override { return FastTapeActive() ? 0 : SOUND_SOURCES + 1; }
	const void* AudioData(int source) const override;
	dword AudioDataReady(int source) const override;
	void AudioDataUse(int source, dword size) override;
	bool FastTapeActive() const override;
	int Speed() const override { return fast_forward.Frames(); }
	void FastForward(int source, bool on) override { fast_forward.Ask(source, on); }

	eVazeze* Machine() const { return vazeze; }
	xUi::eDesktop* Desktop() const { return desktop; }
	xUi::eMainDialog* MainDialog() const { return main_dialog; }
	int PauseCount() const { return pause_count; }
	xUi::eStatusLine* StatusLine() const { return status_line; }
	// What the tape recorder is doing (nothing inserted when there is no machine).
	eTapeStatus TapeStatus() const;
	// Makes `m` the running macro (owned), destroying the one that ran.
	void SetMacro(eMacro* m);
	eMacro* Macro() const { return macro; }
	// Whether OnInit and OnDone read and write the options file (the program does; the
	// headless runner and tests may run on the defaults without touching it).
	void PersistOptions(bool on) { persist_options = on; }

	// The machine's last half minute. Each RewindStep goes REWIND_STEP seconds further back
	// (up to the ring's oldest state) and holds the machine there while the menu stays
	// open; when it closes, the machine goes on from there and the later states are gone.
	xSnapshot::eRewindRing* Rewind() const { return rewind; }
	void RewindStep();
	// Whether an open dialog holds the machine now ("menu pauses"; the keyboard never does).
	// A reset or a file opened from the menu lets the machine run on under it, to show
	// what it did, until the menu closes.
	bool MenuPauses() const;
	// How many seconds back the machine is held, -1 when it is not.
	int RewoundSeconds() const { return rewind_held ? rewind_back : -1; }
	static constexpr int REWIND_STEP = 5;

	static constexpr int SOUND_SOURCES = 3;

private:
	// The user interface is shown while the main dialog shows one of its dialogs.
	bool UiShown() const;
	// Gives the status line the state of this step: missing resources (until a button is
	// pressed), the browser's highlighted name that does not fit, "paused", the tape.
	void UpdateStatus();
	// Sets the status line's state, with a bar as eStatusLine::State draws it (-1: none).
	void ShowState(const char* text, int per_mille = -1);
	// The mix of the three sources' ready samples, in `mix`; its size in bytes.
	dword Mix() const;
	// Opens the file; a game's file becomes the last file, a state file of the game leaves it.
	bool Open(const char* name, const void* data, size_t size, bool game);
	bool Store(const char* name, bool game);
	// The machine leaves the moment it was held at: the ring goes on from there.
	void EndRewind();
	// The options menu itself is shown (not the browser or the keyboard).
	bool MenuOpen() const;
	// The last file opened again without auto-play and its resume state loaded; a missing or
	// refused state leaves the machine as it starts, with the reason on the status line.
	void ResumeAtStart();
	void StoreResume();
	// One emulated frame with what runs beside it (the macro, the joystick's watch, the
	// disks' write-back, the rewind ring).
	void RunFrame();
	// Empties the sound sources: a fast-forward step keeps only its last frame's sound.
	void DropSound();

	eVazeze* vazeze = nullptr;
	xUi::eDesktop* desktop = nullptr;
	xUi::eMainDialog* main_dialog = nullptr; // owned by the desktop
	eMacro* macro = nullptr;
	bool persist_options = true;
	int pause_count = 0;
	eDeviceSound* sound_sources[SOUND_SOURCES] = {};
	xUi::eStatusLine* status_line = nullptr; // owned by the desktop
	bool state_empty = false;				 // the status line's state was last set to ""
	std::string missing_resources;			 // the message, until a button is pressed
	mutable eSoundMixer mixer;
	xSnapshot::eRewindRing* rewind = nullptr;
	bool rewind_held = false;
	int rewind_back = 0;
	// A file was opened in this run: the button map of its game applies.
	bool game_opened = false;
	eButtonRouter buttons;
	bool changed_in_menu = false; // see MenuPauses
	eAutoJoystick auto_joystick;
	eFastForward fast_forward;
};

// The registered handler as this system's own, or null when there is none or another one
// (a test's fake) is registered. Everything that needs the machine, the desktop or the
// macro slot finds them through here.
eVazezeHandler* VazezeHandler();
// The machine of VazezeHandler(), or null.
eVazeze* HandlerMachine();
} // namespace xPlatform
