/*
 * Condenses what stat tells about a path into one comparable value, joining seconds and
 * nanoseconds into a single count.
 */
#include "disk/FileStamp.h"

#include <sys/stat.h>

namespace xDisk
{
eFileStamp eFileStamp::Of(const std::string& path)
{
	struct stat st;
	if(path.empty() || stat(path.c_str(), &st) != 0)
		return {};
	return {true, std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
		std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
} // namespace xDisk
