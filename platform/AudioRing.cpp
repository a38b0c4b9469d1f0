/*
 * Moves bytes through one linear buffer: appends cut their length to the room behind write, and
 * each removal goes through Take, which compacts.
 */
#include "platform/AudioRing.h"

#include <cstring>

namespace xPlatform
{
dword eAudioRing::Append(const void* src, dword len)
{
	if(len > SIZE - write)
		len = SIZE - write;
	std::memcpy(data + write, src, len);
	write += len;
	return len;
}

dword eAudioRing::AppendSilence(dword len)
{
	if(len > SIZE - write)
		len = SIZE - write;
	std::memset(data + write, 0, len);
	write += len;
	return len;
}

dword eAudioRing::TakeUpTo(void* dst, dword len)
{
	const dword n = len < Queued() ? len : Queued();
	Take(dst, n);
	return n;
}

bool eAudioRing::Take(void* dst, dword len)
{
	if(Queued() < len)
		return false;
	if(dst)
		std::memcpy(dst, data + read, len);
	read += len;
	// With read at 40000 and write at 42000, 2000 bytes move and the room grows from 23536 to
	// 63536.
	if(read > COMPACT_AT)
	{
		const dword queued = Queued();
		std::memmove(data, data + read, queued);
		read = 0;
		write = queued;
	}
	return true;
}
} // namespace xPlatform
