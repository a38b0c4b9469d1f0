/*
 * Joins folder prefixes and names into one static buffer, and keeps a list of missing resources in
 * which a name appears once however often it is noted.
 */
#include "io/Io.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace xIo
{
namespace
{
const char profile_prefix[MAX_PATH_LEN] = "";
const char resource_prefix[MAX_PATH_LEN] = "";
char result[MAX_PATH_LEN];
std::vector<std::string> missing;

const char* Join(const char* prefix, const char* name)
{
	const int n = std::snprintf(result, sizeof(result), "%s%s", prefix, name);
	// snprintf returns the length the whole text needs, so 1024 or more means it was cut; 1023
	// characters still fit with the final zero.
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

void NoteMissing(const char* name)
{
	if(std::find(missing.begin(), missing.end(), name) == missing.end())
		missing.push_back(name);
}

const std::vector<std::string>& MissingResources()
{
	return missing;
}

void ForgetMissing()
{
	missing.clear();
}

std::string WorkingFolder()
{
	char cwd[MAX_PATH_LEN];
	if(!getcwd(cwd, sizeof(cwd)))
		return "./";
	std::string folder(cwd);
	// The root folder already ends with '/' and gets no second one.
	if(folder.empty() || folder.back() != '/')
		folder += '/';
	return folder;
}
} // namespace xIo
