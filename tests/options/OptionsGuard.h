#pragma once
// The options are static objects shared by every test of a program: eOptionsGuard records
// the value of every option that has one and puts them all back when it goes, so that each
// test starts from the defaults and leaves them behind, and it forgets the requests its test
// posted and left untaken.

#include <string>
#include <utility>
#include <vector>

#include "base/Request.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/Handler.h"
#include "platform/Requests.h"

class eOptionsGuard
{
public:
	eOptionsGuard()
	{
		for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
		{
			if(o->Value())
				values.emplace_back(o, o->Value());
		}
	}
	~eOptionsGuard()
	{
		for(auto& [o, v] : values)
			o->Value(v.c_str());
		xPlatform::OpQuit(false);
		DropRequests();
	}
	eOptionsGuard(const eOptionsGuard&) = delete;
	eOptionsGuard& operator=(const eOptionsGuard&) = delete;

private:
	std::vector<std::pair<xOptions::eOptionB*, std::string>> values;
};

inline xOptions::eOptionB* Option(const char* name)
{
	return xOptions::eOptionB::Find(name);
}

inline std::string ValueOf(const char* name)
{
	const xOptions::eOptionB* o = Option(name);
	return o && o->Value() ? o->Value() : "(none)";
}

// Presses a command's line and carries out with the registered handler what it asked, as
// the handler does at its next frame boundary.
inline void RunCommand(const char* name)
{
	Option(name)->Change(true);
	if(xPlatform::Handler())
		xPlatform::CarryOutRequests(*xPlatform::Handler());
}
