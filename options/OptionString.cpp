/*
 * Stores a private copy of each text given, a null one as empty, and reuses the buffer while the
 * text fits.
 */
#include "options/OptionString.h"

#include <cstring>

namespace xOptions
{
eOptionString::~eOptionString()
{
	delete[] buffer;
}

void eOptionString::Value(const char* text)
{
	if(!text)
		text = "";
	const size_t need = std::strlen(text) + 1;
	if(!buffer || capacity < need)
	{
		delete[] buffer;
		buffer = new char[need];
		capacity = unsigned(need);
	}
	std::memcpy(buffer, text, need);
}
} // namespace xOptions
