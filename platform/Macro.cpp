#include "platform/Macro.h"

#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"

namespace xPlatform
{
namespace
{
// A reset into 48K BASIC. The ROM device is told, as the service ROM's "48 BASIC" entry
// tells it, so that software that writes port 7FFD later pages the 128K editor / 48K BASIC
// pair as on the real machine.
void ResetInto48kBasic()
{
	if(eVazeze* m = HandlerMachine())
	{
		m->Reset();
		m->EnterBasicRoms();
	}
}
} // namespace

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
	switch(frame)
	{
	case 0: ResetInto48kBasic(); break;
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
			m->Reset();
		break;
	case 100: Press('e'); break;
	case 102: Release('e'); break;
	case 200: Press('e'); break;
	case 202: Release('e'); return false;
	}
	return true;
}
} // namespace xPlatform
