#include "platform/VazezeHandler.h"

#include <cstring>

#include "machine/KempstonJoy.h"
#include "machine/KempstonMouse.h"
#include "machine/Keyboard.h"
#include "machine/Ula.h"
#include "machine/Vazeze.h"
#include "sound/DeviceSound.h"
#include "tape/Tape.h"
#include "z80/Z80.h"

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
	const char* k = key ? std::strchr(joystick_keys, key) : nullptr;
	if(!k)
		return key;
	const int index = int(k - joystick_keys);
	for(const eJoystickMode& mode : joystick_modes)
	{
		if(!(flags & mode.flag))
			continue;
		if(mode.cursor_shift)
			*shift = key != 'f' && (flags & KEY_FLAG_DOWN);
		return mode.keys[index];
	}
	return key;
}

eVazezeHandler::~eVazezeHandler()
{
	OnDone();
}

void eVazezeHandler::OnInit()
{
	vazeze = new eVazeze;
	sound_sources[0] = vazeze->Device<eDeviceSound>(DEVICE_BEEPER);
	sound_sources[1] = vazeze->Device<eDeviceSound>(DEVICE_AY);
	sound_sources[2] = nullptr; // the tape recorder becomes a sound source with the tape
}

void eVazezeHandler::OnDone()
{
	SAFE_DELETE(vazeze);
}

void eVazezeHandler::OnLoop()
{
	if(!FastTapeActive() && pause_count)
		return;
	vazeze->Update();
}

void eVazezeHandler::OnKey(char key, dword flags)
{
	const bool down = flags & KEY_FLAG_DOWN;
	if(flags & KEY_FLAG_KEMPSTON)
		vazeze->Device<eKempstonJoy>(DEVICE_KEMPSTON_JOY)->OnKey(key, down);
	bool shift = flags & KEY_FLAG_SHIFT;
	key = RemapJoystickKey(key, flags, &shift);
	vazeze->Device<eKeyboard>(DEVICE_KEYBOARD)->OnKey(key, down, shift, flags & KEY_FLAG_CTRL, flags & KEY_FLAG_ALT);
}

void eVazezeHandler::OnMouse(int event, byte a, byte b)
{
	eKempstonMouse* mouse = vazeze->Device<eKempstonMouse>(DEVICE_KEMPSTON_MOUSE);
	if(event == 0)
		mouse->OnMouseMove(a, b);
	else if(event == 1)
		mouse->OnMouseButton(a, b != 0);
}

bool eVazezeHandler::OpenFile(const char*, const void*, size_t)
{
	return false;
}

bool eVazezeHandler::StoreFile(const char*)
{
	return false;
}

bool eVazezeHandler::CanOpenFile(const char*)
{
	return false;
}

int eVazezeHandler::DoAction(int action)
{
	switch(action)
	{
	case ACTION_RESET:
		vazeze->Reset();
		return 0;
	case ACTION_TAPE_TOGGLE:
	case ACTION_TAPE_QUERY:
	{
		eTape* tape = vazeze->Device<eTape>(DEVICE_TAPE);
		if(!tape->Inserted())
			return 3;
		return tape->Started() ? 1 : 2;
	}
	}
	return -1;
}

const byte* eVazezeHandler::ScreenData() const
{
	return vazeze->Device<eUla>(DEVICE_ULA)->Screen();
}

const dword* eVazezeHandler::UiScreenData() const
{
	return nullptr;
}

const void* eVazezeHandler::AudioData(int source) const
{
	return sound_sources[source] ? sound_sources[source]->AudioData() : nullptr;
}

dword eVazezeHandler::AudioDataReady(int source) const
{
	return sound_sources[source] ? sound_sources[source]->AudioDataReady() : 0;
}

void eVazezeHandler::AudioDataUse(int source, dword size)
{
	if(sound_sources[source])
		sound_sources[source]->AudioDataUse(size);
}

bool eVazezeHandler::FastTapeActive() const
{
	return vazeze && vazeze->CPU()->step_hook;
}
} // namespace xPlatform
