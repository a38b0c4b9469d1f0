#pragma once
// Sets an option by name (its text value, then Apply) for the life of the object, then
// restores the value it had.

#include <string>

#include "options/OptionB.h"

namespace xTest
{
class eOptionValue
{
public:
	eOptionValue(const char* name, const char* value) : option(xOptions::eOptionB::Find(name))
	{
		old = option->Value();
		option->Value(value);
		option->Apply();
	}
	~eOptionValue()
	{
		option->Value(old.c_str());
		option->Apply();
	}
	eOptionValue(const eOptionValue&) = delete;
	eOptionValue& operator=(const eOptionValue&) = delete;

private:
	xOptions::eOptionB* option;
	std::string old;
};
} // namespace xTest
