/*
 * Converts an on/off option to and from text by position in Values(), entry 0 for false and 1 for
 * true; text matching neither entry leaves the value as it is.
 */
#include "options/OptionBool.h"

#include <cstring>

namespace xOptions
{
const char* const* eOptionBool::Values() const
{
	static const char* const values[] = {"off", "on", nullptr};
	return values;
}

const char* eOptionBool::Value() const
{
	const char* const* values = Values();
	return values ? values[value ? 1 : 0] : nullptr;
}

void eOptionBool::Value(const char* text)
{
	const char* const* values = Values();
	if(!values || !text)
		return;
	if(std::strcmp(text, values[0]) == 0)
		Set(false);
	else if(std::strcmp(text, values[1]) == 0)
		Set(true);
}
} // namespace xOptions
