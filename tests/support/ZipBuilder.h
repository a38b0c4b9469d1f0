#pragma once
// ZIP archives made in tests: each member deflated (or stored), in the order given, through minizip.

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestData.h"

namespace xTest
{
// The bytes of an archive holding the members (name, contents), deflated or, with
// `method` 0, stored as they are.
inline std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& members, int method = Z_DEFLATED)
{
	char name[] = "/tmp/zorvexa-zip-XXXXXX";
	close(mkstemp(name));
	zipFile z = zipOpen64(name, APPEND_STATUS_CREATE);
	for(const auto& [member, data] : members)
	{
		zipOpenNewFileInZip64(z, member.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, method, method ? 6 : 0, 0);
		zipWriteInFileInZip(z, data.data(), unsigned(data.size()));
		zipCloseFileInZip(z);
	}
	zipClose(z, nullptr);
	std::string bytes;
	ReadFile(name, &bytes);
	std::remove(name);
	return bytes;
}
} // namespace xTest
