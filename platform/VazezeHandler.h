#pragma once
// eVazezeHandler: the handler of this system. It owns the machine, the user-interface
// desktop with its main dialog and the running auto-start macro, loads the
// options at start-up and stores them at shut-down, offers every key to the user interface
// first and routes what it leaves by the joystick mode to the Kempston joystick and the
// keyboard matrix, runs one frame per loop step unless paused, and exposes the picture,
// the user-interface layer while a menu is shown, and the three sound sources.

#include "platform/Handler.h"

class eVazeze;
class eDeviceSound;
namespace xUi
{
class eDesktop;
class eMainDialog;
} // namespace xUi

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
	bool CanOpenFile(const char* name) override;
	int DoAction(int action) override;
	const byte* ScreenData() const override;
	const dword* UiScreenData() const override;
	void Pause(bool on) override { pause_count += on ? 1 : -1; }
	int SoundSourceCount() const override { return FastTapeActive() ? 0 : SOUND_SOURCES; }
	const void* AudioData(int source) const override;
	dword AudioDataReady(int source) const override;
	void AudioDataUse(int source, dword size) override;
	bool FastTapeActive() const override;

	eVazeze* Machine() const { return vazeze; }
	xUi::eDesktop* Desktop() const { return desktop; }
	xUi::eMainDialog* MainDialog() const { return main_dialog; }
	int PauseCount() const { return pause_count; }
	// Makes `m` the running macro (owned), destroying the one that ran.
	void SetMacro(eMacro* m);
	eMacro* Macro() const { return macro; }
	// Whether OnInit and OnDone read and write the options file (the program does; the
	// headless runner and tests may run on the defaults without touching it).
	void PersistOptions(bool on) { persist_options = on; }

	static constexpr int SOUND_SOURCES = 3;

private:
	// The user interface is shown while the main dialog shows one of its dialogs.
	bool UiShown() const;

	eVazeze* vazeze = nullptr;
	xUi::eDesktop* desktop = nullptr;
	xUi::eMainDialog* main_dialog = nullptr; // owned by the desktop
	eMacro* macro = nullptr;
	bool persist_options = true;
	int pause_count = 0;
	eDeviceSound* sound_sources[SOUND_SOURCES] = {};
};

// Turns a joystick direction or fire into the key of the first of the cursor, QAOP and
// Sinclair modes set in `flags`; in cursor mode a direction holds CAPS SHIFT while down and
// fire never does. Other keys, and every key with Kempston alone, pass unchanged.
char RemapJoystickKey(char key, dword flags, bool* shift);
} // namespace xPlatform
