#pragma once
// Auto-start macros: small scripts over emulated frames that start software after an image
// has been opened. The handler calls Update once per emulated frame, before the frame
// runs; the first Update runs step 0. A macro that returns false has finished and is
// destroyed. Keys go through the handler with KEY_FLAG_BYPASS_UI, so the menu never sees
// them.
//
//   eMacroTapeLoad: resets into 48K BASIC, types LOAD "" and starts the tape; or, on the
//                   128K machine as the "tape start" option or the tape asks, resets into
//                   the 128K editor, chooses Tape Loader and starts the tape. Under "auto"
//                   it watches the 128K load while the tape plays and, when it fails, starts
//                   again in 48K BASIC (platform/TapeAutoStart).
//   eMacroDiskRun:  resets and presses ENTER twice (the service ROM's menu starts TR-DOS).

#include "platform/TapeAutoStart.h"

namespace xPlatform
{
class eMacro
{
public:
	virtual ~eMacro() {}
	bool Update() { return Step(++frame); }

protected:
	virtual bool Step(int frame) = 0;
	static void Press(char key, bool symbol_shift = false);
	static void Release(char key);

private:
	int frame = -1;
};

class eMacroTapeLoad : public eMacro
{
protected:
	bool Step(int frame) override;

private:
	bool Step48k(int frame);
	bool Step128k(int frame);

	bool in_128k = false;
	bool watched = false;
	eTapeStartWatch watch;
	int restart = 0; // the frame of the fall back's reset, from which the steps count again
};

class eMacroDiskRun : public eMacro
{
protected:
	bool Step(int frame) override;
};
} // namespace xPlatform
