#pragma once
// eDiskAudio: the raw sound that SDL's disk audio driver writes while the program plays
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=<file>): every request of the audio device is
// written as soon as it is filled, one block of REQUEST bytes (529 stereo pairs of signed
// 16-bit little-endian samples, 12 ms) at a time, SDL_DISKAUDIODELAY milliseconds apart
// (DELAY makes that real time). stdio holds every second block back until the next one
// comes, so the file grows by two blocks every other request. Watching the file's size
// gives the moments the blocks left the program's queue; reading it gives the samples.

#include <chrono>
#include <string>
#include <vector>

namespace xTest
{
class eDiskAudio
{
public:
	struct eGrowth
	{
		std::chrono::steady_clock::time_point at;
		size_t size;
	};

	static constexpr size_t PAIR = 4, REQUEST = 529 * PAIR;
	static constexpr std::chrono::milliseconds DELAY_MS{12};
	static constexpr const char* DELAY = "SDL_DISKAUDIODELAY=12";

	explicit eDiskAudio(std::string file) : path(std::move(file)) {}

	// 0 while the file does not exist.
	size_t Size() const;
	// Polls the size for `span` and returns every change with the moment it was seen.
	std::vector<eGrowth> Watch(std::chrono::milliseconds span) const;
	// Polls the size until the file holds at least `size` bytes; false after `timeout`.
	bool WaitForSize(size_t size, std::chrono::milliseconds timeout) const;
	// The samples of the bytes [from, to), left and right apart; false when they cannot be
	// read or are not whole stereo pairs.
	bool Read(size_t from, size_t to, std::vector<int>* left, std::vector<int>* right) const;

	const std::string& Path() const { return path; }

private:
	std::string path;
};
} // namespace xTest
