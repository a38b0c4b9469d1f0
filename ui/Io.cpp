/*
 * Builds profile and resource paths by joining a prefix and a name.
 */
#include "ui/Io.h"

#include <cstdio>
#include <cstring>

namespace xIo
{
namespace
{
const char profile_prefix[MAX_PATH_LEN] = "";
const char resource_prefix[MAX_PATH_LEN] = "";
// Shared by both path functions: each call overwrites the text returned before.
char result[MAX_PATH_LEN];

const char* Join(const char* prefix, const char* name)
{
	const int n = std::snprintf(result, sizeof(result), "%s%s", prefix, name);
	// A path that does not fit becomes empty instead of being cut.
	if(n < 0 || n >= int(sizeof(result)))
		result[0] = '\0';
	return result;
}
} // namespace

const char* ProfilePath(const char* name)
{
	return Join(profile_prefix, name);
}

const char* ResourcePath(const char* name)
{
	return Join(resource_prefix, name);
}

bool PathIsRoot(const char* path)
{
	return std::strcmp(path, "/") == 0;
}
} // namespace xIo
