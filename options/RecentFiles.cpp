/*
 * Keeps the recent files solely as one joined text inside an option. Reading splits that text into
 * names; remembering or forgetting a name edits the split list and joins it again through Keep.
 */
#include "options/RecentFiles.h"

#include <algorithm>
#include <cstring>

#include "options/OptionString.h"

namespace xPlatform
{
namespace
{
constexpr char SEPARATOR = '|';

class eOptionRecentFiles : public xOptions::eOptionString
{
public:
	eOptionRecentFiles() : eOptionString(false, true) {}
	const char* Name() const override { return "recent"; }
	int Order() const override { return 9; }
} op_recent_files;

void Keep(const std::vector<std::string>& names)
{
	std::string text;
	for(const std::string& name : names)
		text += (text.empty() ? "" : std::string(1, SEPARATOR)) + name;
	op_recent_files.Value(text.c_str());
}
} // namespace

std::vector<std::string> OpRecentFiles()
{
	std::vector<std::string> names;
	const char* p = op_recent_files.Value();
	while(*p && names.size() < RECENT_FILES)
	{
		const char* end = std::strchr(p, SEPARATOR);
		const size_t n = end ? size_t(end - p) : std::strlen(p);
		// Empty pieces are skipped and do not count towards the limit: "a||b" gives two names.
		if(n)
			names.emplace_back(p, n);
		// The last name has no separator to step over, so p stops on the terminating zero.
		p += n + (end ? 1 : 0);
	}
	return names;
}

void OpRememberRecent(const char* name)
{
	if(!*name || std::strchr(name, SEPARATOR))
		return;
	std::vector<std::string> names = OpRecentFiles();
	// Removing the name first prevents duplicates: remembering "c" in "a|b|c" gives "c|a|b".
	names.erase(std::remove(names.begin(), names.end(), name), names.end());
	names.insert(names.begin(), name);
	if(names.size() > RECENT_FILES)
		names.resize(RECENT_FILES);
	Keep(names);
}

void OpForgetRecent(const char* name)
{
	std::vector<std::string> names = OpRecentFiles();
	names.erase(std::remove(names.begin(), names.end(), name), names.end());
	Keep(names);
}
} // namespace xPlatform
