#include "platform/FileType.h"

#include <cstdio>
#include <cstring>

namespace xPlatform
{
void FileError(const char* name, const char* why)
{
	std::fprintf(stderr, "zorvexa: %s: %s\n", name, why);
}
} // namespace xPlatform
