#include "platform/Macro.h"

#include "base/Report.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/EditLine.h"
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
		const bool in_128k = way != eTapeStartWay::IN_48K;
		in_128k ? m.ResetInto128kEditor() : m.ResetInto48kBasic();
		// Without the editor's menu (a replacement ROM) the 128K reset ends in 48K BASIC.
		tape_loader = in_128k && Has128kEditorMenu(m);
		watched = tape_loader && way == eTapeStartWay::IN_128K_WATCHED;
		return true;
	}
	if(watch.LoadFailed())
	{
		// The load failed the 128K way: again from the tape's start, the 48K way.
		watch.FallBack().ResetInto48kBasic();
		tape_loader = false;
		entered_at = 0;
		restart = frame;
		return true;
	}
	frame -= restart;
	return tape_loader ? Step128k(frame) : Step48k(frame);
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

// Once BASIC waits with an empty edit line, LOAD "" goes in as its tokens, then ENTER.
bool eMacroTapeLoad::Step48k(int frame)
{
	constexpr int FIRST_TRY = 100, LAST_TRY = 400;
	static constexpr byte LOAD_LINE[] = {0xEF, '"', '"'}; // LOAD ""
	if(frame < FIRST_TRY)
		return true;
	if(!entered_at)
	{
		eVazeze* m = HandlerMachine();
		if(m && FillEditLine(*m, LOAD_LINE, sizeof(LOAD_LINE)))
		{
			entered_at = frame;
			Press('e');
			return true;
		}
		if(frame < LAST_TRY)
			return true;
		ReportError("auto-play: BASIC did not wait for a line; the tape is in, not started");
		return false;
	}
	if(frame == entered_at + 2)
	{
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
