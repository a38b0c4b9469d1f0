#pragma once
// Where tests find the shared test data and the project's own files.

#include <string>

namespace xTest
{
// The shared test data folder: $ZORVEXA_TESTDATA, else the folder configured at build time.
std::string TestDataDir();
// A file below the test data folder; empty when the folder or the file is absent.
std::string TestDataFile(const std::string& relative);
// The project's source root (where res/ lives).
std::string SourceDir();
// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string* data);
// Writes a whole file, replacing it; false when it cannot be written.
bool WriteWholeFile(const std::string& path, const std::string& data);
} // namespace xTest

// Skips the current test with a clear message when a shared test data file is absent.
#define ZORVEXA_REQUIRE_TESTDATA(var, relative)                                                  \
	const std::string var = xTest::TestDataFile(relative);                                       \
	if(var.empty())                                                                              \
	GTEST_SKIP() << "shared test data " << (relative) << " not found under "                     \
				 << xTest::TestDataDir() << " (set ZORVEXA_TESTDATA)"
