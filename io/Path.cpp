/*
 * Finds the last separator in one pass without allocating: BaseName points into the caller's
 * string, and FolderLength is the distance to that point.
 */
#include "io/Path.h"

namespace xIo
{
bool IsSeparator(char c)
{
	return c == '/' || c == '\\';
}

const char* BaseName(const char* path)
{
	const char* base = path;
	for(const char* p = path; *p; ++p)
	{
		if(IsSeparator(*p))
			base = p + 1;
	}
	return base;
}

size_t FolderLength(const char* path)
{
	return size_t(BaseName(path) - path);
}
} // namespace xIo
