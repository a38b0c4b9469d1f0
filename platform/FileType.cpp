#include "platform/FileType.h"

#include <cstdio>
#include <cstring>

namespace xPlatform
{
namespace
{
// Longer than any registered extension: a longer one cannot match and is not copied.
constexpr size_t MAX_EXTENSION = 8;
} // namespace

eFileType* eFileType::FindByName(const char* name)
{
	const char* dot = std::strrchr(name, '.');
	const char* ext = dot ? dot + 1 : name;
	const size_t len = std::strlen(ext);
	if(len > MAX_EXTENSION)
		return nullptr;
	char folded[MAX_EXTENSION + 1];
	for(size_t i = 0; i <= len; ++i)
		folded[i] = (ext[i] >= 'A' && ext[i] <= 'Z') ? char(ext[i] - 'A' + 'a') : ext[i];
	for(eFileType* t = First(); t; t = t->Next())
	{
		if(std::strcmp(t->Extension(), folded) == 0)
			return t;
	}
	return nullptr;
}

void FileError(const char* name, const char* why)
{
	std::fprintf(stderr, "zorvexa: %s: %s\n", name, why);
}
} // namespace xPlatform
