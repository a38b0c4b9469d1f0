#pragma once
// Where an option's line lies in the menu: its place among the options the menu shows, in
// the order of the option list (the menu's own order). A program that is run from a test
// has the same options when the test links the same libraries (zorvexa_headless).

#include <string>

#include "options/OptionB.h"

namespace xTest
{
// -1 when the menu shows no option of that name.
inline int MenuLineOf(const char* name)
{
	xOptions::eOptionB::SortByOrder(); // as the program's start does; once
	int k = 0;
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
	{
		if(o->shown_in_menu && std::string(o->Name()) == name)
			return k;
		k += o->shown_in_menu;
	}
	return -1;
}
} // namespace xTest
