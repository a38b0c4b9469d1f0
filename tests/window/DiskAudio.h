#pragma once
// eDiskAudio: the raw sound that SDL's disk audio driver writes while the program plays
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=<file>): every request of the audio device is
// appended as it is filled, one block of 16384 bytes (4096 stereo pairs of signed 16-bit
// little-endian samples) at a time, after SDL_DISKAUDIODELAY milliseconds each. Watching
// the file's size gives the moment of each block; reading it gives the samples.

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

	explicit eDiskAudio(std::string file) : path(std::move(file)) {}

	// 0 while the file does not exist.
	size_t Size() const;
	// Polls the size for `span` and returns every change with the moment it was seen.
	std::vector<eGrowth> Watch(std::chrono::milliseconds span) const;
	// The samples of the bytes [from, to), left and right apart; false when they cannot be
	// read or are not whole stereo pairs.
	bool Read(size_t from, size_t to, std::vector<int>* left, std::vector<int>* right) const;

	const std::string& Path() const { return path; }

private:
	std::string path;
};
} // namespace xTest
