/*
 * Locates test data and project files, and reads and writes whole files as byte strings; failures
 * come back as an empty path or false.
 */
#include "tests/support/TestData.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace xTest
{
std::string TestDataDir()
{
	// A variable that is set but empty counts as unset.
	if(const char* env = std::getenv("ZORVEXA_TESTDATA"); env && *env)
		return env;
	return ZORVEXA_TESTDATA_DEFAULT;
}

std::string TestDataFile(const std::string& relative)
{
	const std::string path = TestDataDir() + "/" + relative;
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? path : std::string();
}

std::string SourceDir()
{
	return ZORVEXA_SOURCE_DIR;
}

bool ReadFile(const std::string& path, std::string* data)
{
	FILE* f = std::fopen(path.c_str(), "rb");
	if(!f)
		return false;
	data->clear();
	char buf[65536];
	size_t n;
	while((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
		data->append(buf, n);
	std::fclose(f);
	return true;
}

bool WriteWholeFile(const std::string& path, const std::string& data)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	if(!f)
		return false;
	const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
	// Closing flushes buffered bytes, so a full disk may show only here. fclose stands first so
	// that a short write still closes the file.
	return std::fclose(f) == 0 && written;
}
} // namespace xTest
