#pragma once
// eFileStamp: which file stands at a path, as far as the file system tells: device, inode,
// size and modification time. A disk's image file is stamped when it is read; a write-back
// that finds another stamp knows the file was replaced or changed behind the program's
// back (a copy or download put over it) and does not overwrite it.
//
//   file.stamp = xDisk::eFileStamp::Of(file.path);
//   if(xDisk::eFileStamp::Of(file.path) != file.stamp) ... not the file that was read

#include <cstdint>
#include <string>

namespace xDisk
{
struct eFileStamp
{
	bool exists = false;
	std::uint64_t device = 0;
	std::uint64_t inode = 0;
	std::int64_t size = 0;
	std::int64_t mtime_ns = 0;

	// The stamp of the file at `path`, following links; one that does not exist when
	// nothing can be examined there.
	static eFileStamp Of(const std::string& path);
	bool operator==(const eFileStamp&) const = default;
};
} // namespace xDisk
