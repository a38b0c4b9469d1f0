// The options-file reader on arbitrary documents: tinyxml2 parses the bytes (with its bound
// on nesting, after the reader's bound on size), and the reader walks the elements,
// converts their names in its fixed buffer and hands the texts to the options of every
// kind (lists, switches, the last file). Stepping and showing every option with a list
// afterwards checks that no path left a value outside its list.

#include <cstdint>
#include <cstring>

#include "options/OptionB.h"
#include "options/OptionsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool sorted = (xOptions::eOptionB::SortByOrder(), true);
	(void)sorted;
	xOptions::Read(reinterpret_cast<const char*>(data), size, nullptr);
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
	{
		if(!o->Values())
			continue; // commands and texts: nothing to step
		o->Change(true);
		o->Change(false);
		if(const char* v = o->Value())
			(void)std::strlen(v);
	}
	return 0;
}
