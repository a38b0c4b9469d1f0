/*
 * Follows a raw sound file by its size while it is still being written, and reads finished
 * stretches back as 16-bit stereo samples, four bytes a frame.
 */
#include "tests/window/DiskAudio.h"

#include <sys/stat.h>

#include <cstdint>
#include <thread>

#include "base/Types.h"
#include "tests/support/TestData.h"

namespace xTest
{
size_t eDiskAudio::Size() const
{
	struct stat st;
	// A file that does not exist yet counts as empty, so waiting may begin before it is created.
	return stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
}

std::vector<eDiskAudio::eGrowth> eDiskAudio::Watch(std::chrono::milliseconds span) const
{
	using clock = std::chrono::steady_clock;
	std::vector<eGrowth> seen;
	size_t last = Size();
	const auto end = clock::now() + span;
	while(clock::now() < end)
	{
		const size_t now = Size();
		if(now != last)
			seen.push_back({clock::now(), now});
		last = now;
		std::this_thread::sleep_for(std::chrono::microseconds(500));
	}
	return seen;
}

bool eDiskAudio::WaitForSize(size_t size, std::chrono::milliseconds timeout) const
{
	const auto end = std::chrono::steady_clock::now() + timeout;
	while(Size() < size)
	{
		if(std::chrono::steady_clock::now() >= end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return true;
}

bool eDiskAudio::Read(size_t from, size_t to, std::vector<int>* left, std::vector<int>* right) const
{
	std::string data;
	// Both vectors are appended to, not cleared, and stay untouched on failure.
	if(from % 4 || to % 4 || to < from || !ReadFile(path, &data) || data.size() < to)
		return false;
	for(size_t i = from; i < to; i += 4)
	{
		// Low byte first: FE FF makes 0xFFFE, which the 16-bit cast turns into -2.
		left->push_back(std::int16_t(byte(data[i]) | byte(data[i + 1]) << 8));
		right->push_back(std::int16_t(byte(data[i + 2]) | byte(data[i + 3]) << 8));
	}
	return true;
}
} // namespace xTest
