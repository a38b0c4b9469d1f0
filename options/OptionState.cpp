#include "options/OptionState.h"

#include <cstdio>
#include <cstring>

#include "options/MachineOptions.h"

namespace xPlatform
{
namespace
{
constexpr size_t NAME_SIZE = 1024;

bool IsSeparator(char c)
{
	return c == '/' || c == '\\';
}
} // namespace

const char* eOptionState::SnapshotName() const
{
	return StateFileName("");
}

const char* SlotFileName(int slot)
{
	char suffix[8] = "";
	if(slot != 1)
		std::snprintf(suffix, sizeof(suffix), "-%d", slot);
	return StateFileName(suffix);
}

const char* StateFileName(const char* suffix)
{
	static char name[NAME_SIZE];
	const char* last = OpLastFile();
	const size_t n = std::strlen(last);
	if(n == 0 || IsSeparator(last[n - 1]))
		return nullptr;
	size_t dot = n;
	while(dot > 0 && !IsSeparator(last[dot - 1]) && last[dot - 1] != '.')
		--dot;
	if(dot == 0 || last[dot - 1] != '.')
		return nullptr;
	const char ext[] = ".sna";
	const size_t stem = dot - 1;
	const size_t more = std::strlen(suffix);
	if(stem + more + sizeof(ext) > NAME_SIZE)
		return nullptr;
	std::memcpy(name, last, stem);
	std::memcpy(name + stem, suffix, more);
	std::memcpy(name + stem + more, ext, sizeof(ext));
	return name;
}
} // namespace xPlatform
