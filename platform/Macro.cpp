#include "platform/Macro.h"

#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"
#include "tape/Tape.h"

namespace xPlatform
{
void eMacro::Press(char key, bool symbol_shift)
{
	Handler()->OnKey(key, KEY_FLAG_BYPASS_UI | KEY_FLAG_DOWN | (symbol_shift ? dword(KEY_FLAG_ALT) : 0));
}

void eMacro::Release(char key)
{
	Handler()->OnKey(key, KEY_FLAG_BYPASS_UI);
}

bool eMacroTapeLoad::Step(int frame)
{
	if(frame == 0)
	{
		eVazeze* machine = HandlerMachine();
		if(!machine)
			return false;
		eVazeze& m = *machine;
		const eTapeStartWay way = TapeStartWay(m);
		in_128k = way != eTapeStartWay::IN_48K;
		watched = way == eTapeStartWay::IN_128K_WATCHED;
		in_128k ? m.ResetInto128kEditor() : m.ResetInto48kBasic();
		return true;
	}
	if(watch.LoadFailed())
	{
		// The load failed the 128K way: again from the tape's start, the 48K way.
		watch.FallBack().ResetInto48kBasic();
		in_128k = false;
		restart = frame;
		return true;
	}
	frame -= restart;
	return in_128k ? Step128k(frame) : Step48k(frame);
}

// The editor's menu shows Tape Loader first and chosen: ENTER runs LOAD "" from 128 BASIC.
bool eMacroTapeLoad::Step128k(int frame)
{
	switch(frame)
	{
	case 100: Press('e'); break;
	case 102: Release('e'); break;
	case 110:
		Handler()->DoAction(ACTION_TAPE_TOGGLE);
		if(!watched)
			return false;
		if(eVazeze* m = HandlerMachine())
			watch.Arm(*m);
		break;
	}
	// Watched: on while the tape plays.
	const eVazeze* m = HandlerMachine();
	return frame <= 110 || (m && m->Device<eTape>(DEVICE_TAPE)->Started());
}

bool eMacroTapeLoad::Step48k(int frame)
{
	switch(frame)
	{
	case 100: Press('J'); break; // LOAD
	case 102:
		Release('J');
		Press('P', true); // "
		break;
	case 104: Release('P'); break;
	case 110: Press('P', true); break;
	case 112: Release('P'); break;
	case 120: Press('e'); break;
	case 122:
		Release('e');
		Handler()->DoAction(ACTION_TAPE_TOGGLE);
		return false;
	}
	return true;
}

bool eMacroDiskRun::Step(int frame)
{
	switch(frame)
	{
	case 0:
		if(eVazeze* m = HandlerMachine())
			m->ResetIntoServiceMenu();
		break;
	case 100: Press('e'); break;
	case 102: Release('e'); break;
	case 200: Press('e'); break;
	case 202: Release('e'); return false;
	}
	return true;
}
} // namespace xPlatform
