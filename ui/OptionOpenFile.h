#pragma once
// eOptionOpenFile: the "open file" line of the menu. Stepping it forwards (pressing the
// line) only asks for the file browser; the main dialog sees the request on its next
// update, clears it and opens the browser in the folder of the last file.

#include "options/OptionB.h"

namespace xUi
{
class eOptionOpenFile : public xOptions::eOptionB
{
public:
	eOptionOpenFile() : eOptionB(true, false) {}
	const char* Name() const override { return "open file"; }
	const char* Value() const override { return ">"; }
	void Change(bool next) override
	{
		if(next)
			open_request = true;
	}

	bool open_request = false;
};

eOptionOpenFile& OptionOpenFile();
} // namespace xUi
