#pragma once
// Where an option stands in the options menu: the menu shows the options of the sorted list
// that are shown in it, one line each, in that order.

#include <cstring>

#include "options/OptionB.h"
#include "platform/VazezeHandler.h"

namespace xTest
{
// The options are static objects of the program's own files; a test that only counts them
// (one that runs the program as a separate process) links them in through the handler.
inline void LinkTheOptions()
{
	static void* volatile handler = reinterpret_cast<void*>(&xPlatform::VazezeHandler);
	(void)handler;
}

// The menu line of the option `name`, -1 when the menu does not show it.
inline int MenuLineOf(const char* name)
{
	LinkTheOptions();
	xOptions::eOptionB::SortByOrder();
	int k = 0;
	for(const xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
	{
		if(!o->shown_in_menu)
			continue;
		if(!std::strcmp(o->Name(), name))
			return k;
		++k;
	}
	return -1;
}

inline int MenuLineCount()
{
	LinkTheOptions();
	xOptions::eOptionB::SortByOrder();
	int k = 0;
	for(const xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
		k += o->shown_in_menu;
	return k;
}
} // namespace xTest
