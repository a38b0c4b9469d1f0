/*
 * Turns an option's index into its text and back, and steps it.
 */
#include "options/OptionInt.h"

#include <cstring>

namespace xOptions
{
const char* eOptionInt::Value() const
{
	const char* const* values = Values();
	return values ? values[value] : nullptr;
}

void eOptionInt::Value(const char* text)
{
	const char* const* values = Values();
	if(!values || !text)
		return;
	for(int i = 0; values[i]; ++i)
	{
		if(std::strcmp(values[i], text) == 0)
		{
			Set(i);
			return;
		}
	}
}

void eOptionInt::Change(int first, int last, bool next)
{
	if(next)
	{
		// With first 0 and last 4, value 3 is set to 4 and then to 0, so Set runs twice on a wrap.
		Set(value + 1);
		if(value >= last)
			Set(first);
	}
	else
	{
		Set(value - 1);
		if(value < first)
			Set(last - 1);
	}
}
} // namespace xOptions
