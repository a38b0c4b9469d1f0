#include "tests/support/TestData.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace xTest
{
namespace
{
// `path` when something is there, else empty.
std::string IfPresent(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? path : std::string();
}
} // namespace

std::string TestDataDir()
{
	if(const char* env = std::getenv("ZORVEXA_TESTDATA"); env && *env)
		return env;
	return ZORVEXA_TESTDATA_DEFAULT;
}

std::string TestDataFile(const std::string& relative)
{
	return IfPresent(TestDataDir() + "/" + relative);
}

std::string SuiteFile(const char* env, const std::string& folder, const std::string& name)
{
	const char* dir = std::getenv(env);
	if(!dir || !*dir)
		return TestDataFile(folder + "/" + name);
	return IfPresent(std::string(dir) + "/" + name);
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

bool WriteTextFile(const std::string& path, const std::string& data)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	if(!f)
		return false;
	const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
	return std::fclose(f) == 0 && written;
}
} // namespace xTest
