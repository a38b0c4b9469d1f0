/*
 * Loads a regular file into a heap buffer: open, fstat, a size check and a read loop, each ending
 * the load with its own reason when it fails. The object is emptied first and filled only after
 * the last byte has arrived, so a failed load leaves no data and a size of 0.
 */
#include "io/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "io/FileKind.h"

namespace xIo
{
namespace
{
// Closes the descriptor on every way out.
struct eFd
{
	int fd;
	~eFd()
	{
		if(fd >= 0)
			close(fd);
	}
};

// Sizes as a person reads them: "30.0 GiB", "64 MiB", "1234 bytes".
void Describe(unsigned long long n, char* text, size_t room)
{
	if(n >= (1ull << 30))
		std::snprintf(text, room, "%.1f GiB", double(n) / double(1ull << 30));
	else if(n >= (1ull << 20))
		std::snprintf(text, room, "%.1f MiB", double(n) / double(1ull << 20));
	else
		std::snprintf(text, room, "%llu bytes", n);
}

bool ReadAll(int fd, unsigned char* to, size_t size, eLoadError* why)
{
	for(size_t done = 0; done < size;)
	{
		// One read may deliver fewer bytes than asked for, so each pass goes on from `done`; a
		// call interrupted by a signal (EINTR) is simply repeated.
		const ssize_t n = read(fd, to + done, size - done);
		if(n < 0 && errno == EINTR)
			continue;
		if(n < 0)
			return Fail(why, "cannot be read: %s", std::strerror(errno));
		// End of file before the size that fstat reported. Bytes appended after fstat are not
		// read.
		if(n == 0)
			return Fail(why, "became shorter while it was read");
		done += size_t(n);
	}
	return true;
}
} // namespace

bool eFileBytes::Read(const char* name, size_t max_size, eLoadError* why)
{
	data.reset();
	size = 0;
	missing = false;
	eFd file{open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
	if(file.fd < 0)
	{
		// Set for ENOENT alone: a file that exists but may not be opened is not missing.
		missing = errno == ENOENT;
		return Fail(why, "cannot be opened: %s", std::strerror(errno));
	}
	struct stat st;
	if(fstat(file.fd, &st) != 0)
		return Fail(why, "cannot be examined: %s", std::strerror(errno));
	if(!S_ISREG(st.st_mode))
		return Fail(why, "is %s, not a file that can be opened", KindOf(st.st_mode));
	const unsigned long long length = (unsigned long long)st.st_size;
	if(length > max_size)
	{
		char have[32], most[32];
		Describe(length, have, sizeof(have));
		Describe(max_size, most, sizeof(most));
		return Fail(why, "is %s long, more than the %s a file may have", have, most);
	}
	// A regular file never blocks; reading on in blocking mode keeps the loop simple.
	fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
	// An empty file gets a one-byte buffer, so Data() is not null although Size() is 0.
	std::unique_ptr<unsigned char[]> bytes(new(std::nothrow) unsigned char[length ? length : 1]);
	if(!bytes)
		return Fail(why, "does not fit in memory");
	if(!ReadAll(file.fd, bytes.get(), size_t(length), why))
		return false;
	data = std::move(bytes);
	size = size_t(length);
	return true;
}
} // namespace xIo
