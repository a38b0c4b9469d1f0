#pragma once
// eOptionTapeBlocks: the "tape blocks" line of the menu, under the "tape" line that starts
// and stops the tape. Pressing it only asks for the tape's block list; the main dialog sees
// the request on its next update, clears it and shows eTapeBlocksDialog in place of the menu.

#include "options/OptionB.h"

namespace xUi
{
class eOptionTapeBlocks : public xOptions::eOptionB
{
public:
	eOptionTapeBlocks() : eOptionB(true, false) {}
	const char* Name() const override { return "tape blocks"; }
	const char* Value() const override { return ">"; }
	int Order() const override { return 41; }
	void Change(bool next) override
	{
		if(next)
			request = true;
	}

	bool request = false;
};

eOptionTapeBlocks& OptionTapeBlocks();
} // namespace xUi
